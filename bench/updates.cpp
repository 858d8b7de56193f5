// The updater's checks before anything is installed: a signed feed of 200
// items verified and parsed, and a 100 MB archive's signature verified.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sodium.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/updates/linux/UpdateFeed.h"
#include "platform/updates/UpdateSigningKey.h"

namespace {

using quellmar::platform::UpdateSigningKey;

// Generates a fresh signing key pair per benchmark, so signatures can be made here and checked by
// the real verifier.
struct KeyPair {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> publicKey{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secretKey{};
  KeyPair() {
    // Has to come before any other libsodium call. It returns 1 when the library is already
    // initialised, so just a negative result is fatal.
    if (sodium_init() < 0) std::abort();
    crypto_sign_keypair(publicKey.data(), secretKey.data());
  }
  std::string base64(const unsigned char* bytes, std::size_t size) const {
    // The encoded length includes the terminating NUL: 64 signature bytes give 88 characters plus
    // one.
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    // Cuts the string at that NUL, which would otherwise stay in the text handed to the verifier.
    text.resize(text.find('\0'));
    return text;
  }
  // Signs the bytes directly, without a hash step of its own, and returns the detached signature
  // as base64 text.
  std::string sign(const unsigned char* bytes, std::size_t size) const {
    std::array<unsigned char, crypto_sign_BYTES> signature{};
    crypto_sign_detached(signature.data(), nullptr, bytes, size, secretKey.data());
    return base64(signature.data(), signature.size());
  }
  // Relies on fromBase64 accepting what base64() makes of the public key, since the result is
  // dereferenced unchecked.
  UpdateSigningKey key() const { return *UpdateSigningKey::fromBase64(base64(publicKey.data(), publicKey.size())); }
};

std::string feedOf(std::size_t items) {
  std::string xml = fmt::format("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" xmlns:u=\"{}\">"
                                "<channel><title>Quellmar</title>\n",
                                quellmar::platform::updateFeedNamespace);
  // Builds count up from 1, so no two items share a build or version; build 7 becomes version
  // 0.7.0.
  for (std::size_t build = 1; build <= items; ++build) {
    xml += fmt::format(
        "<item><title>Version 0.{0}.0</title><u:build>{0}</u:build><u:version>0.{0}.0</u:version>"
        "<description>Faster corrections, fewer false alarms and the fixes of build {0}.</description>"
        "<enclosure url=\"https://updates.example/quellmar-0.{0}.0.tar.xz\" length=\"48213377\" "
        "type=\"application/x-xz\" u:signature=\"{1}\"/></item>\n",
        build, std::string(88, 'A'));
  }
  return xml + "</channel></rss>\n";
}

void BM_VerifyAndParseFeedOf200Items(benchmark::State& state) {
  const KeyPair keys;
  const std::string feed = feedOf(200);
  // A view into `feed`, which has to stay unchanged: signing, verifying and parsing all work on
  // the same characters.
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(feed.data()), feed.size());
  const std::string signature = keys.sign(bytes.data(), bytes.size());
  const UpdateSigningKey key = keys.key();
  for (auto _ : state) {
    // Verification comes first, as parsing is meant to follow a signature check; both are inside
    // the timed loop.
    if (!key.verifies(bytes, signature)) state.SkipWithError("signature refused");
    auto items = quellmar::platform::parseUpdateFeed(feed);
    if (!items || items->size() != 200) state.SkipWithError("feed refused");
    benchmark::DoNotOptimize(items);
  }
  state.counters["feed_bytes"] = static_cast<double>(feed.size());
}
BENCHMARK(BM_VerifyAndParseFeedOf200Items)->Unit(benchmark::kMillisecond);

void BM_VerifyArchiveOf100MB(benchmark::State& state) {
  const KeyPair keys;
  std::vector<unsigned char> archive(100u * 1024 * 1024);
  randombytes_buf(archive.data(), archive.size());
  const std::string signature = keys.sign(archive.data(), archive.size());
  const auto file = std::filesystem::temp_directory_path() / fmt::format("quellmar-bench-{}.archive", getpid());
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete before it is verified.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()),
                                              static_cast<std::streamsize>(archive.size()));
  // Together with shrink_to_fit this asks for the 100 MB buffer to be released, so the loop reads
  // the archive from the file alone.
  archive.clear();
  archive.shrink_to_fit();
  const UpdateSigningKey key = keys.key();
  for (auto _ : state) {
    if (!key.verifiesFile(file, signature)) state.SkipWithError("signature refused");
  }
  std::filesystem::remove(file);
}
// A fixed count of ten, as each iteration goes through the whole archive.
BENCHMARK(BM_VerifyArchiveOf100MB)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
