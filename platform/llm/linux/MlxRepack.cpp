/*
 * Turns a folder of MLX safetensors into one GGUF file in the user's cache and gives back its
 * path. repackedModelFile builds the file's name from a readable label and a fingerprint of the
 * folder, and returns at once when that file exists. Otherwise it opens the checkpoint, picks the
 * architecture by model_type, lets it fill a GgufWriter, adds the vocabulary and writes the file.
 * Files with the same label and another fingerprint are removed after that. repacksOf finds files
 * by the same label and name pattern, so labelOf, fingerprintLength and isRepackOf have to change
 * together.
 */
#include "platform/llm/linux/MlxRepack.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/concurrency/Cancelled.h"
#include "platform/hub/linux/Sha256.h"
#include "platform/llm/ModelRuntimeError.h"
#include "platform/llm/linux/GgufVocabulary.h"
#include "platform/llm/linux/MlxArchitectures.h"
#include "platform/util/UserFolders.h"

namespace quellmar::platform {

namespace {

// Part of every cached file's name; a change of what a repack writes
// changes it, so that older files are not used.
constexpr std::string_view repackVersion = "1";
// Counted in hex digits, so 16 of the digest's 64. isRepackOf expects exactly this many between
// label and extension.
constexpr std::size_t fingerprintLength = 16;

// A readable name for a folder's repacked files: "<namespace>--<name>" for
// a snapshot in the hub's cache, else the folder's own name.
std::string labelOf(const std::filesystem::path& folder) {
  const auto parent = folder.parent_path();
  // "models--org--name/snapshots/abc" and "models--org--name" itself both end up as "org--name",
  // which is why repacksOf can be given the model folder and still match files made from its
  // snapshots.
  auto label = parent.filename() == "snapshots" ? parent.parent_path().filename().string() : folder.filename().string();
  if (label.starts_with("models--")) label.erase(0, 8);
  // The label becomes part of a file name, so "my model" turns into "my_model". The cast is needed
  // because std::isalnum is undefined for negative char values.
  std::replace_if(label.begin(), label.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.'; }, '_');
  return label.empty() ? "model" : label;
}

// What identifies the folder's files: their names, sizes and times, and the
// repack's version.
std::string fingerprintOf(const std::filesystem::path& folder) {
  std::vector<std::string> entries;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code ignored;
    // Both calls follow symbolic links, so for a linked file the size and time are those of its
    // target. An entry without a size, such as a subfolder, gets the error value and still counts
    // by its name.
    const auto size = std::filesystem::file_size(it->path(), ignored);
    const auto time = std::filesystem::last_write_time(it->path(), ignored).time_since_epoch().count();
    // A file name cannot contain a null character, so the three parts cannot run into each other
    // and make two different entries look the same.
    entries.push_back(it->path().filename().string() + '\0' + std::to_string(size) + '\0' + std::to_string(time));
  }
  // Directory iteration has no fixed order; without sorting, an unchanged folder could hash
  // differently on the next call and be repacked again.
  std::sort(entries.begin(), entries.end());
  Sha256 hash;
  // The resolved path is hashed too, so two spellings of one folder share a repack while equal
  // files in two folders do not.
  const auto canonical = std::filesystem::weakly_canonical(folder, error).string();
  hash.update(canonical);
  hash.update(std::string_view("\n"));
  hash.update(repackVersion);
  for (const auto& entry : entries) {
    hash.update(std::string_view("\n"));
    hash.update(entry);
  }
  return hash.hexDigest().substr(0, fingerprintLength);
}

const MlxArchitecture& architectureOf(const MlxCheckpoint& checkpoint) {
  const auto& config = checkpoint.config();
  const auto type = config.contains("model_type") && config["model_type"].is_string()
                        ? config["model_type"].get<std::string>()
                        : std::string();
  if (type.empty()) throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, "config.json names no model_type");
  // The first architecture that lists the type wins, so a type listed twice would be served by the
  // earlier entry.
  for (const auto& architecture : mlxArchitectures())
    if (std::ranges::find(architecture.modelTypes, type) != architecture.modelTypes.end()) return architecture;
  throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, "the architecture \"" + type + "\" is not known");
}

// Whether `name` is "<label>-<fingerprint>.gguf".
bool isRepackOf(std::string_view name, std::string_view label) {
  constexpr std::string_view extension = ".gguf";
  // The length is compared first, which keeps the index below in range. It also tells apart labels
  // that begin alike: for "org--m" a name must have 6 + 1 + 16 + 5 = 28 characters, so the file of
  // "org--m-it", with 31, does not match.
  if (name.size() != label.size() + 1 + fingerprintLength + extension.size() || !name.starts_with(label) ||
      name[label.size()] != '-' || !name.ends_with(extension))
    return false;
  const auto fingerprint = name.substr(label.size() + 1, fingerprintLength);
  return std::ranges::all_of(fingerprint, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Older repacks of the same model, made from files since replaced.
void removeOtherRepacks(const std::filesystem::path& cache, const std::string& label, const std::filesystem::path& kept) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(cache, error), end; !error && it != end; it.increment(error)) {
    if (it->path() != kept && isRepackOf(it->path().filename().string(), label)) {
      // A file that cannot be removed is left where it is; the new repack is already complete, so
      // this must not fail the load.
      std::error_code ignored;
      std::filesystem::remove(it->path(), ignored);
    }
  }
}

}  // namespace

std::vector<std::filesystem::path> repacksOf(const std::filesystem::path& modelFolder) {
  // A snapshot's label is its model folder's: "<namespace>--<name>".
  const auto label = labelOf(modelFolder);
  std::vector<std::filesystem::path> repacks;
  std::error_code error;
  // A cache folder that does not exist yet sets the error and ends the loop, which gives an empty
  // list and no exception.
  for (std::filesystem::directory_iterator it(repackCacheFolder(), error), end; !error && it != end; it.increment(error))
    if (isRepackOf(it->path().filename().string(), label)) repacks.push_back(it->path());
  return repacks;
}

std::filesystem::path repackCacheFolder() { return userCacheFolder() / "quellmar" / "models"; }

std::filesystem::path repackedModelFile(const std::filesystem::path& modelFolder, std::stop_token stop) {
  // One repack at a time in this process; other processes never see a
  // file before it is complete.
  static std::mutex repacking;
  // Held until the repack is finished, so a second caller for the same folder waits here and then
  // finds the file in the check below.
  std::scoped_lock lock(repacking);
  // Tested after the lock is taken, so a caller stopped while it waited for another repack leaves
  // without starting its own.
  if (stop.stop_requested()) throw Cancelled();

  const auto cache = repackCacheFolder();
  const auto label = labelOf(modelFolder);
  const auto file = cache / (label + "-" + fingerprintOf(modelFolder) + ".gguf");
  if (std::error_code error; std::filesystem::is_regular_file(file, error)) return file;

  const auto checkpoint = MlxCheckpoint::open(modelFolder);
  const auto& architecture = architectureOf(*checkpoint);
  GgufWriter gguf;
  gguf.setString("general.architecture", architecture.ggufName);
  gguf.setUInt32("general.quantization_version", 2);
  // Only std::invalid_argument is translated; a ModelRuntimeError that already names the unknown
  // tensor or type passes through as it is.
  try {
    architecture.repack(*checkpoint, gguf);
  } catch (const std::invalid_argument& refused) {
    // Shapes of the downloaded files that the model file cannot hold.
    throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, refused.what());
  }
  addVocabulary(modelFolder, architecture.preTokenizer, gguf);

  std::error_code error;
  std::filesystem::create_directories(cache, error);
  if (error)
    throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, "could not make " + cache.string() + ": " + error.message());
  try {
    gguf.write(file);
  } catch (const std::runtime_error& failure) {
    throw ModelRuntimeError(ModelRuntimeErrorKind::invalidModel, failure.what());
  }
  // Comes after the write, so a failed repack leaves the earlier files in place.
  removeOtherRepacks(cache, label, file);
  return file;
}

}  // namespace quellmar::platform
