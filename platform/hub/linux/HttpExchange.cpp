/*
 * Prepares a curl handle for one request and turns curl's callbacks into a status, headers and
 * body bytes for the derived class. The header lines of a response come before its body, so
 * receive() can already rely on status() and headers(). A failure while receiving is kept in
 * failure_ and thrown later by throwIfFailed(), which a complete() has to call before it trusts
 * the result. curl holds this object's address, so the object must stay where it is.
 */
#include "platform/hub/linux/HttpExchange.h"

#include <fmt/core.h>

#include <algorithm>
#include <cctype>
#include <mutex>
#include <new>

namespace quellmar::platform {
namespace {

constexpr long connectTimeout_s = 30;
// A transfer that moves less than a byte a second for this long has stalled.
constexpr long stallTimeout_s = 30;
constexpr long maxRedirects = 10;

// Also strips the line break that ends each header line.
std::string_view trimmedSpaces(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

}  // namespace

EasyHandle makeEasyHandle() {
  static std::once_flag once;
  // The global set-up has to precede the first handle; call_once makes threads that arrive
  // together wait for it.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  EasyHandle handle(curl_easy_init());
  if (!handle) throw std::bad_alloc();
  return handle;
}

HttpExchange::HttpExchange(const std::string& url, Method method, const std::optional<std::string>& token)
    : easy_(makeEasyHandle()) {
  CURL* easy = easy_.get();
  // curl keeps its own copy of the address.
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  // runTransfers() reads this pointer back to find the exchange of a finished handle.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  // Keeps curl from using signals for its timeouts, which would affect the whole process and its
  // other threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, curlError_);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, connectTimeout_s);
  // Together with the next option this ends stalled transfers. There is no limit on the total
  // time, so a long download may go on while bytes keep coming.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, stallTimeout_s);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpExchange::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpExchange::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  if (token) {
    // curl sends it only to the host of the first request, never to the
    // host a redirect leads to.
    curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BEARER);
    curl_easy_setopt(easy, CURLOPT_XOAUTH2_BEARER, token->c_str());
  }
  // A HEAD request stops at the first final answer, even a redirect, so that answer's headers are
  // still there in complete().
  if (method == Method::head) {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, maxRedirects);
  }
}

bool HttpExchange::fail(HubError error) {
  // The first failure is kept; later ones are mostly its consequences.
  if (!failure_) failure_ = std::move(error);
  return false;
}

void HttpExchange::throwIfFailed(CURLcode result, std::string_view what) const {
  // Comes before curl's result: once receive() has refused bytes, curl only reports a general
  // write error, while failure_ has the real reason.
  if (failure_) throw *failure_;
  switch (result) {
    case CURLE_OK:
      return;
    case CURLE_TOO_MANY_REDIRECTS:
      throw HubError(HubErrorKind::tooManyRedirects, fmt::format("{}: more than {} redirects", what, maxRedirects));
    case CURLE_PARTIAL_FILE:
      throw HubError(HubErrorKind::incompleteBody, fmt::format("{}: the connection closed early", what));
    default:
      throw HubError(HubErrorKind::network,
                     fmt::format("{}: {}", what, *curlError_ ? curlError_ : curl_easy_strerror(result)));
  }
}

void HttpExchange::requireStatus(long low, long high, std::string_view what) const {
  if (status_ < low || status_ > high)
    throw HubError(HubErrorKind::httpStatus, fmt::format("{}: the hub answered HTTP {}", what, status_), status_);
}

// curl passes one whole header line per call and aborts the transfer unless the full length is
// returned.
size_t HttpExchange::onHeader(char* data, size_t size, size_t count, void* self) {
  auto& exchange = *static_cast<HttpExchange*>(self);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or an interim answer) starts afresh.
    exchange.headers_.clear();
    exchange.status_ = 0;
    if (const auto space = line.find(' '); space != std::string_view::npos) {
      // "HTTP/1.1 206 Partial Content" gives "206". If there are no three digits the status stays
      // 0, which a range starting at 200 rejects.
      const auto code = line.substr(space + 1, 3);
      if (code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        exchange.status_ = std::stol(std::string(code));
    }
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    std::string name(trimmedSpaces(line.substr(0, colon)));
    // Header names ignore case in HTTP; lower case lets lookups such as "content-range" match any
    // spelling.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // A header repeated within one response keeps its last value.
    exchange.headers_.insert_or_assign(std::move(name), std::string(trimmedSpaces(line.substr(colon + 1))));
  }
  return size * count;
}

size_t HttpExchange::onBody(char* data, size_t size, size_t count, void* self) {
  auto& exchange = *static_cast<HttpExchange*>(self);
  // No exception may pass through curl's C code, so each is recorded here and the transfer is
  // stopped by returning 0.
  try {
    return exchange.receive({data, size * count}) ? size * count : 0;
  } catch (const HubError& error) {
    exchange.fail(error);
  } catch (const std::exception& error) {
    exchange.fail(HubError(HubErrorKind::fileSystem, error.what()));
  }
  return 0;
}

}  // namespace quellmar::platform
