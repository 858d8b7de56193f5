#include "platform/updates/UpdateError.h"

namespace quellmar::platform {

std::u16string updateErrorMessage(UpdateError error) {
  switch (error) {
    case UpdateError::notVerified: return u"The update could not be verified, so it was not installed.";
    case UpdateError::feedUnreadable: return u"The update feed could not be read.";
    case UpdateError::notNewer: return u"This update is not newer than the version you have.";
    case UpdateError::serverUnreachable: return u"The update server could not be reached.";
    case UpdateError::installFailed: return u"The update could not be installed.";
  }
  return {};
}

const char* updateErrorName(UpdateError error) {
  switch (error) {
    case UpdateError::notVerified: return "not verified";
    case UpdateError::feedUnreadable: return "feed unreadable";
    case UpdateError::notNewer: return "not newer";
    case UpdateError::serverUnreachable: return "server unreachable";
    case UpdateError::installFailed: return "install failed";
  }
  return "";
}

}  // namespace quellmar::platform
