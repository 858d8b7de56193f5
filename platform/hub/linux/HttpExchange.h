#pragma once

#include <curl/curl.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/hub/HubError.h"
#include "platform/hub/RemoteFile.h"
#include "platform/hub/linux/CurlHandles.h"

namespace quellmar::platform {

// One HTTP request to the hub, run by runTransfers. It keeps the status
// and headers of the last response (after redirects).
class HttpExchange {
 public:
  enum class Method { get, head };

  HttpExchange(const std::string& url, Method method, const std::optional<std::string>& token);
  virtual ~HttpExchange() = default;
  HttpExchange(const HttpExchange&) = delete;
  HttpExchange& operator=(const HttpExchange&) = delete;

  CURL* handle() const { return easy_.get(); }
  // Called once curl is done; throws HubError to end every transfer.
  virtual void complete(CURLcode result) = 0;

 protected:
  long status() const { return status_; }
  const HttpHeaders& headers() const { return headers_; }

  // Bytes of the last response's body; false stops the transfer.
  virtual bool receive(std::span<const char> bytes) = 0;
  // Records why the transfer stops; returns false for receive().
  bool fail(HubError error);
  // Throws what ended the transfer early: a recorded failure or curl's error.
  void throwIfFailed(CURLcode result, std::string_view what) const;
  // Throws httpStatus unless the last status is in [low, high].
  void requireStatus(long low, long high, std::string_view what) const;

 private:
  static size_t onHeader(char* data, size_t size, size_t count, void* self);
  static size_t onBody(char* data, size_t size, size_t count, void* self);

  EasyHandle easy_;
  long status_ = 0;
  HttpHeaders headers_;
  std::optional<HubError> failure_;
  char curlError_[CURL_ERROR_SIZE] = {};
};

}  // namespace quellmar::platform
