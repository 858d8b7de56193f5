/*
 * Builds the sentences that tell the user why a local model is missing. Both settle the load case
 * first, then ask downloadReason for a cause and word the sentence differently when it has none.
 */
#include "pipeline/ModelLoadFailure.h"

namespace quellmar {

namespace {

// Why the weights are not on disk, after a colon; none for a plain failure.
std::string_view downloadReason(ModelLoadFailure failure) {
  switch (failure) {
    case ModelLoadFailure::hubUnreachable: return "the model hub could not be reached";
    case ModelLoadFailure::noSpace: return "the disk is full";
    // Both leave the switch for the empty view, which callers test with empty().
    case ModelLoadFailure::download:
    case ModelLoadFailure::load: break;
  }
  return {};
}

}  // namespace

std::string modelUnavailableMessage(LocalModel model, ModelLoadFailure failure) {
  const std::string name(displayName(model));
  if (failure == ModelLoadFailure::load) return name + " is on disk but would not load.";
  const std::string_view reason = downloadReason(failure);
  // Something has to follow the colon, hence the stock phrase for a plain download failure.
  return name + " is not downloaded: " + (reason.empty() ? std::string("its download failed") : std::string(reason)) +
         ".";
}

std::string modelFailedMessage(LocalModel model, ModelLoadFailure failure) {
  const std::string name(displayName(model));
  if (failure == ModelLoadFailure::load) return "Could not load " + name + ".";
  const std::string_view reason = downloadReason(failure);
  // Here the colon belongs to the reason and goes with it: "Could not download X."
  return "Could not download " + name + (reason.empty() ? std::string() : ": " + std::string(reason)) + ".";
}

}  // namespace quellmar
