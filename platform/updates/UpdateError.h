#pragma once

#include <string>

namespace quellmar::platform {

// Why an update check or install stopped. Every case installs nothing.
enum class UpdateError {
  notVerified,        // a signature or length did not match, or the archive was unsafe
  feedUnreadable,     // the feed was not a well-formed, plain, UTF-8 feed of valid items
  notNewer,           // the archive holds a build no newer than the running one
  serverUnreachable,  // no answer, an HTTP error, a stall or a refused redirect
  installFailed,      // the disk refused the staging or the swap
  notOwnFolder,       // the install's folder holds more than the install, or is a shared one
};

// The sentence the updater shows for `error`.
std::u16string updateErrorMessage(UpdateError error);
// A short name for log lines.
const char* updateErrorName(UpdateError error);

}  // namespace quellmar::platform
