/*
 * Gives each update error a sentence for the user and a short name for the log. Neither switch has
 * a default, so a compiler can warn when a new error is added without its texts.
 */
#include "platform/updates/UpdateError.h"

namespace quellmar::platform {

std::u16string updateErrorMessage(UpdateError error) {
  switch (error) {
    case UpdateError::notVerified: return u"The update could not be verified, so it was not installed.";
    case UpdateError::feedUnreadable: return u"The update feed could not be read.";
    case UpdateError::notNewer: return u"This update is not newer than the version you have.";
    case UpdateError::serverUnreachable: return u"The update server could not be reached.";
    case UpdateError::installFailed: return u"The update could not be installed.";
    case UpdateError::notOwnFolder:
      return u"The update was not installed, because Quellmar's folder holds other files too. Unpack Quellmar into a "
             u"folder of its own to update it from here.";
  }
  // Reached only by a value outside the enum, which gives an empty sentence.
  return {};
}

const char* updateErrorName(UpdateError error) {
  switch (error) {
    case UpdateError::notVerified: return "not verified";
    case UpdateError::feedUnreadable: return "feed unreadable";
    case UpdateError::notNewer: return "not newer";
    case UpdateError::serverUnreachable: return "server unreachable";
    case UpdateError::installFailed: return "install failed";
    case UpdateError::notOwnFolder: return "not its own folder";
  }
  // An empty literal rather than null, so the result can go straight into a log line.
  return "";
}

}  // namespace quellmar::platform
