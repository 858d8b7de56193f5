#pragma once

#include <curl/curl.h>

#include <memory>

namespace quellmar::platform {

struct EasyHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MultiHandleDeleter {
  void operator()(CURLM* handle) const { curl_multi_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;
using MultiHandle = std::unique_ptr<CURLM, MultiHandleDeleter>;

// Makes an easy handle after curl's one-time global set-up.
EasyHandle makeEasyHandle();

}  // namespace quellmar::platform
