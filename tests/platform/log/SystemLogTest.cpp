/*
 * Checks that makeSystemLogSink chooses the journal when a socket exists at the given path, and
 * standard error when the path is missing or is an ordinary file. The fixture supplies a real
 * socket in a temporary folder, so no running journal is needed.
 */
#include "platform/log/linux/SystemLog.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

#include "platform/log/StderrLogSink.h"
#include "platform/log/linux/JournalLogSink.h"

namespace quellmar::platform {
namespace {

class SystemLogSink : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("quellmar-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override {
    // The descriptor stays -1 in a test that never binds. Closing a socket does not delete its
    // file, which goes with the folder.
    if (socket_ >= 0) ::close(socket_);
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path boundSocket() {
    const std::filesystem::path path = folder_ / "journal.socket";
    socket_ = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The structure starts zeroed and one byte is held back, so the path always ends in a zero.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // Binding is what creates the socket file.
    EXPECT_EQ(::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    return path;
  }

  std::filesystem::path folder_;
  int socket_ = -1;
};

TEST_F(SystemLogSink, JournalOnlyWhenItsSocketExists) {
  const std::filesystem::path file = folder_ / "not-a-socket";
  std::ofstream(file) << "x";

  EXPECT_NE(dynamic_cast<JournalLogSink*>(makeSystemLogSink(boundSocket()).get()), nullptr);
  EXPECT_NE(dynamic_cast<StderrLogSink*>(makeSystemLogSink(folder_ / "missing").get()), nullptr);
  EXPECT_NE(dynamic_cast<StderrLogSink*>(makeSystemLogSink(file).get()), nullptr);
}

}  // namespace
}  // namespace quellmar::platform
