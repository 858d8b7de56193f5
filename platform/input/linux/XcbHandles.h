#pragma once

#include <xcb/xcb.h>

#include "platform/input/linux/XkbHandles.h"

#include <cstdlib>
#include <memory>

namespace quellmar::platform {

// Replies, errors and events that xcb hands out are freed with free().
struct XcbFree {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

struct XcbDisconnect {
  void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using XcbConnectionPtr = std::unique_ptr<xcb_connection_t, XcbDisconnect>;

// The reply of a request, or null (with `error` set when given) on failure.
template <typename Reply, typename Cookie, typename Fetch>
XcbPtr<Reply> replyOf(xcb_connection_t* connection, Fetch fetch, Cookie cookie, XcbPtr<xcb_generic_error_t>* error = nullptr) {
  xcb_generic_error_t* raw = nullptr;
  XcbPtr<Reply> reply(fetch(connection, cookie, &raw));
  XcbPtr<xcb_generic_error_t> owned(raw);
  if (error) *error = std::move(owned);
  return reply;
}

}  // namespace quellmar::platform
