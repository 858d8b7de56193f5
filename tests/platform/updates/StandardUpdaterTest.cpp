/*
 * Runs the updater from the first request to the replaced folder, against a test HTTP server and
 * an install laid out in a temporary folder. The fixture signs and serves feeds and archives,
 * updater() builds the object under test from the fixture's current settings, and finish() turns
 * the event loop until the session is over. The driver records what a user would see and the
 * delegate what the program is told; tests compare these records first and then the files on disk.
 * Settings have to be changed before updater() is called, because that is where they are read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "UpdateFixtures.h"
#include "platform/log/fake/LogCapture.h"
#include "platform/text/Utf.h"
#include "platform/updates/InstallManifest.h"
#include "platform/updates/linux/StandardUpdater.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace quellmar::platform {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::ArchiveEntry;
using testing::FeedEntry;

// Keeps the version of each update reported, or "none", in the order of the calls. The channels
// are copied out on each request, so a test may change them between two checks.
class RecordingDelegate final : public UpdaterDelegate {
 public:
  void didFindValidUpdate(const UpdateOffer& update) override { results.push_back(update.displayVersion); }
  void didNotFindUpdate() override { results.push_back("none"); }
  std::set<std::string> allowedChannels() const override { return channels; }
  std::vector<std::string> results;
  std::set<std::string> channels;
};

// Records what the user would see and answers as a user who installs and
// relaunches.
class RecordingDriver final : public UpdateUserDriver {
 public:
  // The cancel function is kept and not called, so that a test can cancel while the check is still
  // under way.
  void showChecking(std::function<void()> cancel) override {
    shown.push_back("checking");
    cancelCheck = std::move(cancel);
  }
  void showUpToDate(const std::string& version) override { shown.push_back("up to date " + version); }
  // Replies before it returns, so the updater must cope with an answer that arrives inside its own
  // call. Install is chosen only when the update is installable and the test allows it; otherwise
  // the answer is later.
  void showUpdateFound(const Found& update, std::function<void(Choice)> reply) override {
    shown.push_back(fmt::format("found {} {}", update.version, update.installable ? "installable" : "elsewhere"));
    notes = update.notes;
    reply(update.installable && install ? Choice::install : Choice::later);
  }
  void showInstalling(const std::string& version, std::function<void()>) override {
    shown.push_back("installing " + version);
  }
  // Only the last report is kept; after a complete download its two numbers must be equal.
  void showDownloadProgress(std::uint64_t received, std::uint64_t total) override {
    lastProgress = {received, total};
  }
  // Replying true asks for the relaunch, which the fixture's callback records instead of starting
  // a program.
  void showInstalled(const std::string& version, std::function<void(bool)> reply) override {
    shown.push_back("installed " + version);
    reply(true);
  }
  void showError(const std::u16string& message) override { shown.push_back("error " + text::toUtf8(message)); }
  void dismiss() override { shown.push_back("dismissed"); }

  std::vector<std::string> shown;
  std::function<void()> cancelCheck;
  std::u16string notes;
  std::pair<std::uint64_t, std::uint64_t> lastProgress;
  bool install = true;
};

// Read in binary, since the same bytes are signed, served and counted for the feed's length. A
// file that cannot be opened gives an empty string.
std::string fileContents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StandardUpdaterTest : public ::testing::Test {
 protected:
  // Lays out version 0.1.0, build 5, as files on disk, from the same kind of tree that the tests
  // later pack into archives.
  StandardUpdaterTest() {
    for (const ArchiveEntry& entry : testing::installTree("0.1.0", runningBuild)) {
      const auto path = prefix() / entry.path;
      if (entry.kind == ArchiveEntry::Kind::folder) {
        std::filesystem::create_directories(path);
        continue;
      }
      // An ofstream creates no folders, and the order of the entries is not relied on, so the
      // parent is made first.
      std::filesystem::create_directories(path.parent_path());
      std::ofstream(path) << entry.contents;
    }
    // A file written by a stream is not executable, so the program is given that permission here.
    std::filesystem::permissions(prefix() / "bin/quellmar", std::filesystem::perms::owner_all);
  }

  // The install has a parent folder of its own, so a test can list that parent to see whether an
  // update left anything beside the install.
  std::filesystem::path prefix() const { return folder.path() / "apps" / "quellmar"; }
  std::filesystem::path downloads() const { return folder.path() / "cache" / "updates"; }

  // Builds a new updater from the fixture's settings as they are now; an empty address stands for
  // the feed of the test server. The previous updater is destroyed only after the new one is
  // built, and a reference to it is invalid from then on.
  StandardUpdater& updater(std::string feedURL = "") {
    // With installable false the install location is empty, so the updater has no folder it could
    // replace. The key is the public half of the one that signs the served feeds and archives.
    StandardUpdaterSetup setup{
        .feedURL = feedURL.empty() ? server.url("/feed.xml") : feedURL,
        .key = *UpdateSigningKey::fromBase64(keys.publicBase64()),
        .running = {"0.1.0", runningBuild},
        .install = installable ? InstallLocation::of(prefix() / "bin/quellmar") : std::nullopt,
        .downloads = downloads(),
        .feedLimits = feedLimits,
        .archiveStallTimeout = std::chrono::seconds(2),
        .relaunch = [this](const std::filesystem::path& executable) { relaunched.push_back(executable); },
    };
    updater_ = std::make_unique<StandardUpdater>(std::move(setup), delegate, driver, io.get_executor(), blocking);
    updater_->start();
    return *updater_;
  }

  // Runs the main loop until the updater's session has ended.
  void finish() {
    // A session that hangs makes the test fail after 20 seconds instead of blocking it for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (updater_->sessionInProgress() && std::chrono::steady_clock::now() < deadline) {
      // An io_context that runs out of work stops, and stays stopped until it is restarted,
      // although the blocking pool may still hand it a result. The short runs let the loop look at
      // the session again every 5 milliseconds.
      io.restart();
      io.run_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(updater_->sessionInProgress()) << "the session did not end";
    // Runs the handlers still queued when the session ended, so that the records are complete
    // before a test reads them.
    io.restart();
    io.poll();
  }

  // The signature belongs to these exact bytes, so both are replaced together; serving a new feed
  // alone would leave it beside the signature of an earlier one.
  void publishFeed(const std::string& xml) {
    server.serve("/feed.xml", xml);
    server.serve("/feed.xml.sig", keys.sign(xml));
  }

  // Serves an archive of `entries` and returns its feed entry.
  FeedEntry publishArchive(std::uint64_t build, const std::vector<ArchiveEntry>& entries) {
    // The build number names the file, the address and the version, so builds do not overwrite
    // each other: build 9 is served as /quellmar-9.tar and called 0.9.0.
    const auto archive = folder.path() / fmt::format("served-{}.tar", build);
    testing::writeTarArchive(archive, entries);
    const std::string bytes = fileContents(archive);
    const std::string path = fmt::format("/quellmar-{}.tar", build);
    server.serve(path, bytes);
    // Length and signature are taken from the served bytes, so the entry is right as returned, and
    // a test can spoil a single field of its copy.
    return FeedEntry{.build = build,
                     .version = fmt::format("0.{}.0", build),
                     .url = server.url(path),
                     .length = std::to_string(bytes.size()),
                     .signature = keys.sign(bytes),
                     .notes = "Faster corrections.\n<b>Plain</b> notes."};
  }

  // When no manifest can be read this gives an empty one, which differs from every expected
  // install, so a comparison fails instead of the test crashing.
  InstallManifest installed() const { return InstallManifest::read(prefix()).value_or(InstallManifest{}); }

  // The build that feeds are measured against: tests publish builds below it, equal to it and
  // above it.
  static constexpr std::uint64_t runningBuild = 5;
  inline static const std::set<std::string> installedFiles{"bin/quellmar", "share/quellmar/notes.txt"};
  TemporaryFolder folder;
  testing::SigningKeys keys;
  testing::UpdateServer server;
  asio::io_context io;
  BlockingPool blocking{2};
  RecordingDelegate delegate;
  RecordingDriver driver;
  std::vector<std::filesystem::path> relaunched;
  bool installable = true;
  // One case below appends 1 MB of spaces to a good feed, which puts it over this limit whatever
  // its own length.
  UpdateFetchLimits feedLimits{.maximumBytes = 1024 * 1024, .totalTimeout = std::chrono::seconds(10)};
  // Declared last and so destroyed first, while the event loop, the pool, the delegate and the
  // driver that it was given still exist.
  std::unique_ptr<StandardUpdater> updater_;
};

TEST_F(StandardUpdaterTest, InstallsANewerBuildInPlaceAndOffersARelaunch) {
  // Build 4 is older than the running build 5 and has to be passed over; build 9 is the one to
  // offer.
  const FeedEntry newer = publishArchive(9, testing::installTree("0.9.0", 9));
  publishFeed(testing::feedXml({publishArchive(4, testing::installTree("0.4.0", 4)), newer}));
  auto& subject = updater();
  EXPECT_TRUE(subject.canCheckForUpdates());
  subject.checkForUpdates();
  EXPECT_TRUE(subject.sessionInProgress());
  EXPECT_FALSE(subject.canCheckForUpdates());
  finish();
  EXPECT_THAT(driver.shown, ElementsAre("checking", "found 0.9.0 installable", "installing 0.9.0", "installed 0.9.0"));
  EXPECT_EQ(driver.notes, u"Faster corrections.\n<b>Plain</b> notes.");
  EXPECT_THAT(delegate.results, ElementsAre("0.9.0"));
  EXPECT_EQ(installed(), (InstallManifest{"0.9.0", 9, installedFiles}));
  // The script prints its version, so this shows that the program was replaced and not just the
  // manifest.
  EXPECT_EQ(fileContents(prefix() / "bin/quellmar"), "#!/bin/sh\necho 0.9.0\n");
  // The new program is started from the path of the old one, as the update happened in place.
  EXPECT_THAT(relaunched, ElementsAre(prefix() / "bin/quellmar"));
  EXPECT_EQ(driver.lastProgress.first, driver.lastProgress.second);
  // Neither the archive nor the old install is left behind.
  EXPECT_TRUE(std::filesystem::is_empty(downloads()));
  EXPECT_THAT(std::vector(std::filesystem::directory_iterator(prefix().parent_path()), {}),
              ElementsAre(std::filesystem::directory_entry(prefix())));
  EXPECT_TRUE(subject.canCheckForUpdates());
}

TEST_F(StandardUpdaterTest, TheProbeReportsWhatItFindsWithoutAWindow) {
  const FeedEntry newer = publishArchive(9, testing::installTree("0.9.0", 9));
  FeedEntry beta = publishArchive(12, testing::installTree("0.12.0", 12));
  // Build 12 is the newest, but the delegate allows no channels at first, so the first probe finds
  // 0.9.0 and only the second finds 0.12.0.
  beta.channel = "beta";
  publishFeed(testing::feedXml({newer, beta}));
  auto& subject = updater();
  subject.checkForUpdateInformation();
  finish();
  // Changed without building a new updater: the allowed channels must be asked for again at each
  // check.
  delegate.channels = {"beta"};
  subject.checkForUpdateInformation();
  finish();
  // The feed now offers nothing above build 5, so the third probe must report "none".
  publishFeed(testing::feedXml({publishArchive(3, testing::installTree("0.3.0", 3))}));
  subject.checkForUpdateInformation();
  finish();
  EXPECT_THAT(delegate.results, ElementsAre("0.9.0", "0.12.0", "none"));
  EXPECT_THAT(driver.shown, IsEmpty());
  EXPECT_EQ(installed().build, runningBuild);
}

TEST_F(StandardUpdaterTest, AFeedWithNothingNewerIsUpToDate) {
  // The feed calls build 5 version 0.5.0, which is above the running 0.1.0, and still it is no
  // update: the build number decides.
  publishFeed(testing::feedXml({publishArchive(5, testing::installTree("0.5.0", 5)),
                                publishArchive(2, testing::installTree("0.2.0", 2))}));
  updater().checkForUpdates();
  finish();
  EXPECT_THAT(driver.shown, ElementsAre("checking", "up to date 0.1.0"));
  EXPECT_THAT(delegate.results, ElementsAre("none"));
}

TEST_F(StandardUpdaterTest, ACopyThatIsNotSelfContainedIsNamedTheUpdateButNotTouched) {
  // Without an install location the update is still announced, as one to get elsewhere, and the
  // driver then answers later.
  installable = false;
  publishFeed(testing::feedXml({publishArchive(9, testing::installTree("0.9.0", 9))}));
  updater().checkForUpdates();
  finish();
  EXPECT_THAT(driver.shown, ElementsAre("checking", "found 0.9.0 elsewhere"));
  EXPECT_EQ(installed().build, runningBuild);
  // The downloads folder is not even created, so nothing was fetched.
  EXPECT_FALSE(std::filesystem::exists(downloads()));
}

TEST_F(StandardUpdaterTest, SystemFoldersAndBuildTreesAreNoInstallToReplace) {
  EXPECT_FALSE(InstallLocation::of("/usr/bin/env").has_value());
  EXPECT_FALSE(InstallLocation::of(folder.path() / "missing").has_value());
  const auto manifest = prefix() / "quellmar-install.json";
  // Three manifests that must not count as an install: one without a list of files, one whose list
  // lacks the program itself, and one with a path that leads out of the folder.
  for (const char* form : {R"({"version": "0.1.0", "build": 5})",
                           R"({"version": "0.1.0", "build": 5, "files": ["share/quellmar/notes.txt"]})",
                           R"({"version": "0.1.0", "build": 5, "files": ["bin/quellmar", "../outside"]})"}) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // InstallLocation::of reads it.
    std::ofstream(manifest) << form;
    EXPECT_FALSE(InstallLocation::of(prefix() / "bin/quellmar").has_value()) << form;
  }
  std::filesystem::remove(manifest);
  EXPECT_FALSE(InstallLocation::of(prefix() / "bin/quellmar").has_value());
}

// Unpacked into a folder that other programs use too (~/.local, the home
// folder), the install is not all of its folder: an update that replaced
// the folder would delete the rest.
TEST_F(StandardUpdaterTest, NeverReplacesAFolderThatHoldsMoreThanTheInstall) {
  namespace fs = std::filesystem;
  const std::string refused =
      "error The update was not installed, because Quellmar's folder holds other files too. Unpack Quellmar into a "
      "folder of its own to update it from here.";
  // A case either puts something at kept below the prefix or points an environment variable at the
  // prefix or at a folder in it. The cases with a variable name the installed program as kept, and
  // their make does nothing.
  const struct {
    const char* what;
    fs::path kept;  // below the prefix
    std::function<void(const fs::path&)> make;
    const char* variable = nullptr;  // set to the prefix, or to a folder below it
    const char* below = "";
  } cases[] = {
      {"another program's data", "share/keyrings/login.keyring",
       [](const fs::path& path) { std::ofstream(path) << "secret"; }},
      {"learned words in the install's own folder", "share/quellmar/learned-words",
       [](const fs::path& path) { std::ofstream(path) << "rebase\n"; }},
      {"an empty folder", "share/Trash", [](const fs::path& path) { fs::create_directory(path); }},
      {"a link the manifest does not list", "bin/other",
       [](const fs::path& path) { fs::create_symlink("/bin/true", path); }},
      {"the home folder", "bin/quellmar", [](const fs::path&) {}, "HOME"},
      {"a folder above the data folder", "bin/quellmar", [](const fs::path&) {}, "XDG_DATA_HOME", "share"},
  };
  LogCapture log;
  publishFeed(testing::feedXml({publishArchive(9, testing::installTree("0.9.0", 9))}));
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    driver.shown.clear();
    log.clear();
    fs::create_directories((prefix() / test.kept).parent_path());
    test.make(prefix() / test.kept);
    std::optional<ScopedEnvironment> environment;
    // With an empty below the path ends in a slash, so the home folder must be recognised in that
    // spelling too.
    if (test.variable) environment.emplace(test.variable, (prefix() / test.below).string());

    updater().checkForUpdates();
    finish();
    ASSERT_FALSE(driver.shown.empty());
    EXPECT_EQ(driver.shown.back(), refused);
    EXPECT_EQ(installed(), (InstallManifest{"0.1.0", runningBuild, installedFiles}));
    // symlink_status looks at the link itself, so the link counts as kept whatever has become of
    // its target.
    EXPECT_TRUE(fs::exists(fs::symlink_status(prefix() / test.kept)));
    EXPECT_FALSE(fs::exists(downloads())) << "refused before the download";
    // The install is the one entry in its parent folder: no staging folder or backup stays beside
    // it.
    EXPECT_EQ(std::distance(fs::directory_iterator(prefix().parent_path()), {}), 1);
    const auto lines = log.messages();
    EXPECT_TRUE(std::ranges::any_of(lines, [&](const std::string& line) {
      return line.starts_with("Update not installed: " + prefix().string());
    })) << "the log names the folder and why";
    // Where a variable is set, kept is the installed program, which must not be deleted; in the
    // other cases it is what make has just put there.
    if (!test.variable) fs::remove_all(prefix() / test.kept);
  }
}

TEST_F(StandardUpdaterTest, CancellingTheCheckEndsItQuietly) {
  // The answer comes after 300 milliseconds, which leaves time to cancel while the request is
  // still open.
  server.handle("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    response.set_content("late", "text/plain");
  });
  updater().checkForUpdates();
  // One poll lets the updater announce the check, which is when the driver receives the cancel
  // function. Calling it while empty would throw, hence the assertion.
  io.poll();
  ASSERT_TRUE(driver.cancelCheck);
  driver.cancelCheck();
  finish();
  EXPECT_THAT(driver.shown, ElementsAre("checking", "dismissed"));
  EXPECT_THAT(delegate.results, IsEmpty());
}

// Every case installs nothing and the interactive check says why. The probe
// reports nothing for a feed it cannot trust; an archive's faults show only
// once it is fetched, so there the probe still reports the version.
TEST_F(StandardUpdaterTest, RefusesBadInputWithAClearMessageAndInstallsNothing) {
  const std::string notVerified = "error The update could not be verified, so it was not installed.";
  const std::string unreadable = "error The update feed could not be read.";
  const std::string notNewer = "error This update is not newer than the version you have.";
  const std::string unreachable = "error The update server could not be reached.";
  // Signs the feed after the entry was changed, so the feed's own signature is right and the
  // changed field is the only fault.
  const auto feedOf = [this](const FeedEntry& entry) { publishFeed(testing::feedXml({entry})); };
  const auto goodArchive = [this] { return publishArchive(9, testing::installTree("0.9.0", 9)); };

  // prepare sets up what the server offers, and shownLast is what the interactive check must show
  // last. A feedPath of "refused" is not a path but a mark that selects another address below.
  // inArchive says that the fault shows only after the download, so that the probe still reports
  // 0.9.0.
  const struct {
    const char* what;
    std::function<void()> prepare;
    std::string shownLast;
    std::string feedPath = "/feed.xml";
    bool inArchive = false;
  } cases[] = {
      {"a bad feed signature",
       [&] {
         publishFeed(testing::feedXml({goodArchive()}));
         // Made with the right key but over other bytes; it replaces the good signature that
         // publishFeed has just served.
         server.serve("/feed.xml.sig", keys.sign("other bytes"));
       },
       notVerified},
      {"a feed signed by another key",
       [&] {
         const std::string xml = testing::feedXml({goodArchive()});
         server.serve("/feed.xml", xml);
         // A correct signature over the right bytes, but from a second set of keys, while the
         // updater was given the public key of the first.
         server.serve("/feed.xml.sig", testing::SigningKeys().sign(xml));
       },
       notVerified},
      {"a bad archive signature",
       [&] {
         FeedEntry entry = goodArchive();
         entry.signature = keys.sign("another archive");
         feedOf(entry);
       },
       notVerified, "/feed.xml", true},
      {"a missing archive signature",
       [&] {
         FeedEntry entry = goodArchive();
         // The gap is visible in the feed itself, so this needs no download to be refused and the
         // probe must report nothing.
         entry.signature.clear();
         feedOf(entry);
       },
       notVerified},
      {"a truncated feed",
       [&] {
         const std::string xml = testing::feedXml({goodArchive()});
         // The signature is that of the whole feed; the fault lies in the transfer alone.
         server.serve("/feed.xml.sig", keys.sign(xml));
         server.handle("/feed.xml", [xml](const httplib::Request&, httplib::Response& response) {
           // The full size is announced, but the first call sends only half of it and the next
           // one, at an offset above 0, returns false, which breaks the reply off.
           response.set_content_provider(xml.size(), "application/rss+xml",
                                         [xml](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                           if (offset > 0) return false;
                                           sink.write(xml.data(), xml.size() / 2);
                                           return true;
                                         });
         });
       },
       unreadable},
      {"an archive shorter than its length",
       [&] {
         FeedEntry entry = goodArchive();
         // The signature still fits the served bytes, so only the promised length, 10 bytes too
         // many, gives the archive away. The next case promises 10 too few.
         entry.length = std::to_string(std::stoull(entry.length) + 10);
         feedOf(entry);
       },
       notVerified, "/feed.xml", true},
      {"an archive longer than its length",
       [&] {
         FeedEntry entry = goodArchive();
         entry.length = std::to_string(std::stoull(entry.length) - 10);
         feedOf(entry);
       },
       notVerified, "/feed.xml", true},
      {"a newer item whose archive holds an older build",
       [&] {
         // The feed promises build 9, but the manifest inside says build 4, below the running 5.
         // The signature is valid, so the refusal has to come from the manifest.
         FeedEntry entry = publishArchive(9, testing::installTree("0.4.0", 4));
         feedOf(entry);
       },
       notNewer, "/feed.xml", true},
      {"an archive without a manifest",
       [&] { feedOf(publishArchive(9, {{.path = "bin/quellmar", .contents = "x"}})); }, notVerified, "/feed.xml",
       true},
      {"a feed with an entity bomb",
       [&] {
         // The entity b stands for four times a, 16 letters in all, so this feed is refused
         // although it is far below the size limit.
         publishFeed("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                     "<rss version=\"2.0\"><channel><title>&b;</title></channel></rss>");
       },
       unreadable},
      {"a feed over 1 MB",
       [&] { publishFeed(testing::feedXml({goodArchive()}) + std::string(1024 * 1024, ' ')); }, unreadable},
      {"a feed that is not UTF-8",
       [&] {
         FeedEntry entry = goodArchive();
         // E9 is an accented letter in Latin-1; in UTF-8 it opens a sequence of three bytes, and
         // the note ends right after it.
         entry.notes = "caf\xe9";
         feedOf(entry);
       },
       unreadable},
      {"a file address for the archive",
       [&] {
         FeedEntry entry = goodArchive();
         entry.url = "file:///etc/passwd";
         feedOf(entry);
       },
       unreadable},
      {"a version that is not printable text",
       [&] {
         FeedEntry entry = goodArchive();
         // The version contains an escape character followed by a terminal's command to clear the
         // screen; it must be turned down before it is shown anywhere.
         entry.version = "0.9\x1b[2J";
         feedOf(entry);
       },
       unreadable},
      {"a redirect to another scheme",
       [&] {
         server.handle("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
           response.set_redirect("file:///etc/passwd");
         });
       },
       unreachable},
      {"a redirect to https",
       [&] {
         server.handle("/feed.xml", [this](const httplib::Request&, httplib::Response& response) {
           response.set_redirect(fmt::format("https://127.0.0.1:{}/feed.xml", server.port()));
         });
       },
       unreachable},
      {"an archive entry that escapes the staging folder",
       [&] {
         auto entries = testing::installTree("0.9.0", 9);
         entries.push_back({.path = "../../escaped", .contents = "x"});
         feedOf(publishArchive(9, entries));
       },
       notVerified, "/feed.xml", true},
      {"an archive with a file its manifest does not list",
       [&] {
         auto entries = testing::installTree("0.9.0", 9);
         // Added after installTree has built the manifest, so the manifest does not know of it.
         entries.push_back({.path = "share/other/data", .contents = "x"});
         feedOf(publishArchive(9, entries));
       },
       notVerified, "/feed.xml", true},
      {"an HTTP 500", [&] { server.serve("/feed.xml", "broken", 500); }, unreachable},
      {"a refused connection", [] {}, unreachable, "refused"},
      {"a server that stalls",
       [&] {
         // Shorter than the server's delay of 1200 milliseconds, so the time limit has to end the
         // wait. It takes effect because updater() is called after prepare.
         feedLimits.totalTimeout = std::chrono::milliseconds(300);
         server.handle("/feed.xml", [](const httplib::Request&, httplib::Response& response) {
           std::this_thread::sleep_for(std::chrono::milliseconds(1200));
           response.set_content("late", "text/plain");
         });
       },
       unreachable},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // Undoes the short limit of the stalling server, so that a case cannot pass it on to the next.
    feedLimits.totalTimeout = std::chrono::seconds(10);
    test.prepare();
    // An empty address makes updater() use the test server's feed.
    const std::string feedURL = test.feedPath == "refused" ? "http://127.0.0.1:1/feed.xml" : "";
    delegate.results.clear();
    driver.shown.clear();
    // The probe goes first and a second updater then makes the interactive check, so both meet the
    // same served data.
    updater(feedURL).checkForUpdateInformation();
    finish();
    if (test.inArchive) {
      EXPECT_THAT(delegate.results, ElementsAre("0.9.0"));
    } else {
      EXPECT_THAT(delegate.results, IsEmpty());
    }
    updater(feedURL).checkForUpdates();
    finish();
    ASSERT_FALSE(driver.shown.empty());
    // Just the last entry is compared, because a fault in the archive comes after the entries for
    // checking, the offer and the installation.
    EXPECT_EQ(driver.shown.back(), test.shownLast);
    EXPECT_EQ(installed(), (InstallManifest{"0.1.0", runningBuild, installedFiles}));
    // This is where ../../escaped would land if it were unpacked in a folder two levels below the
    // temporary one, as prefix() and downloads() are.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "escaped"));
    EXPECT_TRUE(relaunched.empty());
    // Nothing is left in the cache or beside the install.
    if (std::filesystem::exists(downloads())) {
      // A refusal before the download may leave no folder at all, and is_empty throws for a path
      // that does not exist.
      EXPECT_TRUE(std::filesystem::is_empty(downloads()));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(prefix().parent_path()), {}), 1);
  }
}

TEST_F(StandardUpdaterTest, FailuresAreLoggedWithTheirReason) {
  LogCapture log;
  server.serve("/feed.xml", "broken", 500);
  updater().checkForUpdateInformation();
  finish();
  // The probe shows the user nothing, so the reason has to be in the log. The match is exact: one
  // line, not logged twice.
  EXPECT_THAT(log.messages(), ElementsAre("Update probe failed: server unreachable"));
}

}  // namespace
}  // namespace quellmar::platform
