/*
 * Shows pictures on a layer surface over a private Wayland connection. create() binds the globals
 * and hooks the socket to the Qt event loop, whose reads run the listeners. show() parks a picture
 * in `waiting` and presents it when nothing is outstanding; otherwise the configure or frame
 * listener does so through showNext(). A new surface has to be committed empty and configured
 * before a buffer may be attached, so present() then puts the picture back to wait. The shared
 * state lives in Connection, whose address the listeners hold.
 */
#include "platform/display/linux/LayerShellPicture.h"

#include "platform/concurrency/MainThread.h"
#include "platform/log/Logger.h"
#include "platform/util/linux/WaylandClient.h"

#include <QSocketNotifier>

#include <wayland-client.h>
#include <wlr-layer-shell-unstable-v1-client.h>
#include <xdg-output-unstable-v1-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace quellmar::platform {

namespace {

template <class T, void (*destroy)(T*)>
using Owned = WaylandOwned<T, destroy>;

// One shared-memory buffer the compositor reads a picture from.
struct Buffer {
  Owned<wl_buffer, wl_buffer_destroy> buffer;
  // MAP_FAILED, not null, marks the absence of a mapping, since that is what mmap returns on
  // failure and what the destructor tests.
  void* data = MAP_FAILED;
  std::size_t size = 0;
  int width = 0;
  int height = 0;
  // Set when the buffer is attached and cleared by the compositor's release event; the memory must
  // not be rewritten in between.
  bool busy = false;

  ~Buffer() {
    if (data != MAP_FAILED) munmap(data, size);
  }
};

// A monitor whose scale and area its listeners fill in. They hold this object's address, so it
// lives behind a unique_ptr and stays put when the vector grows.
struct Output {
  // The registry's number for the global, which is all that a removal event tells.
  std::uint32_t name = 0;
  Owned<wl_output, wl_output_destroy> output;
  Owned<zxdg_output_v1, zxdg_output_v1_destroy> logical;
  int scale = 1;
  Rect area;
};

// The area two rectangles share, 0 when they lie apart or only touch. Spans 0 to 100 and 60 to 200
// share 100 - 60 = 40. Both sides are tested because two negative spans would multiply to a
// positive area.
double overlap(const Rect& a, const Rect& b) {
  const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
  const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
  return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

// Members are destroyed in reverse order, so the display, declared first, disconnects only after
// the objects made on it are gone.
struct LayerShellPicture::Connection {
  Owned<wl_display, wl_display_disconnect> display;
  Owned<wl_registry, wl_registry_destroy> registry;
  Owned<wl_compositor, wl_compositor_destroy> compositor;
  Owned<wl_shm, wl_shm_destroy> shm;
  Owned<zwlr_layer_shell_v1, zwlr_layer_shell_v1_destroy> layerShell;
  Owned<zxdg_output_manager_v1, zxdg_output_manager_v1_destroy> outputManager;
  std::vector<std::unique_ptr<Output>> outputs;
  std::unique_ptr<QSocketNotifier> notifier;
  // Once set it stays set: reading, flushing and showing all stop for this connection.
  bool broken = false;

  // The surface, while one is shown.
  Owned<wl_surface, wl_surface_destroy> surface;
  Owned<zwlr_layer_surface_v1, zwlr_layer_surface_v1_destroy> layer;
  // Non-null from a commit with a picture until the compositor asks for the next frame; no other
  // picture is presented meanwhile.
  Owned<wl_callback, wl_callback_destroy> frameDone;
  // Points into `outputs`, so the surface must be dropped before its output is erased.
  Output* output = nullptr;
  // The size and margins last requested, in logical pixels, kept so that place() can tell what
  // changed.
  int width = 0, height = 0, left = 0, top = 0, scale = 1;
  bool configured = false;
  std::vector<std::unique_ptr<Buffer>> buffers;

  struct Waiting {
    Rect frame;
    Picture picture;
  };
  std::optional<Waiting> waiting;

  // Picks the output with the largest overlap; a tie keeps the earlier one. The first output is
  // the fallback for a frame that lies off them all, so null comes back only when there are no
  // outputs. Overlaps of 0, 300 and 200 pick the second.
  Output* outputShowing(const Rect& frame) {
    Output* best = nullptr;
    double shown = 0;
    for (const auto& candidate : outputs) {
      const double size = overlap(frame, candidate->area);
      if (size > shown || !best) {
        if (size > shown) shown = size;
        best = candidate.get();
      }
    }
    return best;
  }

  void flush() {
    if (broken) return;
    // EAGAIN means the socket is full for now; the requests stay queued for a later flush.
    if (wl_display_flush(display.get()) < 0 && errno != EAGAIN) fail();
  }

  void fail() {
    if (broken) return;
    broken = true;
    Logger::overlay().error("The Wayland connection of the overlay failed: {}",
                            std::strerror(wl_display_get_error(display.get())));
    // A dead socket keeps reporting itself readable, which would call dispatch() over and over.
    notifier->setEnabled(false);
  }

  // Reads what the socket holds without waiting for more, then handles it.
  void dispatch() {
    if (broken) return;
    auto* connection = display.get();
    // Preparing a read is refused while events are still queued, so those are handled first. Once
    // it succeeds, a read has to follow, and the next call does it.
    while (wl_display_prepare_read(connection) != 0)
      if (wl_display_dispatch_pending(connection) < 0) return fail();
    if (wl_display_read_events(connection) < 0 || wl_display_dispatch_pending(connection) < 0) return fail();
    // The listeners just run may have queued requests, such as an acknowledged configure, that
    // must still go out.
    flush();
  }

  // The layer object goes before the surface it gives a role to, as Wayland demands. Resetting the
  // frame callback matters too: the next surface would otherwise wait for an answer meant for this
  // one. `waiting` is left alone; hide() clears it itself.
  void dropSurface() {
    frameDone.reset();
    layer.reset();
    surface.reset();
    configured = false;
    output = nullptr;
    buffers.clear();
    flush();
  }

  void makeSurface(Output* on, int newWidth, int newHeight);
  void place(const Rect& frame);
  Buffer* bufferFor(const Picture& picture);
  void present(Waiting shown);
  void showNext() {
    if (!waiting || !configured || frameDone) return;
    auto next = std::move(*waiting);
    // Emptied before presenting, because present() may park the picture here again until a
    // configure arrives, and a later reset would lose it.
    waiting.reset();
    present(std::move(next));
  }
};

namespace {

// Held at 1 or more because the value is passed on as the buffer scale, which must be positive.
void onOutputScale(void* data, wl_output*, std::int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); }
const wl_output_listener outputListener = {
    .geometry = [](void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                   const char*, const char*, std::int32_t) {},
    .mode = [](void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {},
    .done = [](void*, wl_output*) {},
    .scale = onOutputScale,
};

const zxdg_output_v1_listener logicalListener = {
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
          static_cast<Output*>(data)->area.origin = {double(x), double(y)};
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
          static_cast<Output*>(data)->area.size = {double(width), double(height)};
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

using Connection = LayerShellPicture::Connection;

// Globals arrive in no fixed order, so this is called both when an output appears and when the
// manager does. Whichever comes second makes the object, and the check on `logical` keeps it from
// being made twice.
void watchOutput(Connection& connection, Output& output) {
  if (!connection.outputManager || output.logical) return;
  output.logical.reset(zxdg_output_manager_v1_get_xdg_output(connection.outputManager.get(), output.output.get()));
  zxdg_output_v1_add_listener(output.logical.get(), &logicalListener, &output);
}

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto& connection = *static_cast<Connection*>(data);
  const auto bind = [&](const wl_interface* kind, std::uint32_t highest) {
    // Binding above the offered version is a protocol error, and binding above `highest` could
    // bring events the listeners have no entry for. An offer of 6 with a highest of 4 binds 4; an
    // offer of 3 binds 3.
    return wl_registry_bind(registry, name, kind, std::min(version, highest));
  };
  if (std::strcmp(interface, wl_compositor_interface.name) == 0) {
    connection.compositor.reset(static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4)));
  } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
    connection.shm.reset(static_cast<wl_shm*>(bind(&wl_shm_interface, 1)));
  } else if (std::strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0) {
    connection.layerShell.reset(static_cast<zwlr_layer_shell_v1*>(bind(&zwlr_layer_shell_v1_interface, 2)));
  } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
    connection.outputManager.reset(static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2)));
    for (const auto& output : connection.outputs) watchOutput(connection, *output);
  } else if (std::strcmp(interface, wl_output_interface.name) == 0) {
    auto output = std::make_unique<Output>();
    output->name = name;
    output->output.reset(static_cast<wl_output*>(bind(&wl_output_interface, 2)));
    wl_output_add_listener(output->output.get(), &outputListener, output.get());
    watchOutput(connection, *output);
    connection.outputs.push_back(std::move(output));
  }
}

void onGlobalRemoved(void* data, wl_registry*, std::uint32_t name) {
  auto& connection = *static_cast<Connection*>(data);
  const auto gone = std::ranges::find_if(connection.outputs, [name](const auto& output) { return output->name == name; });
  if (gone == connection.outputs.end()) return;
  // Done before the erase, while `output` still points at a live object.
  if (connection.output == gone->get()) connection.dropSurface();
  connection.outputs.erase(gone);
}

const wl_registry_listener registryListener = {.global = onGlobal, .global_remove = onGlobalRemoved};

const wl_buffer_listener bufferListener = {
    .release = [](void* data, wl_buffer*) { static_cast<Buffer*>(data)->busy = false; },
};

const zwlr_layer_surface_v1_listener layerListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1* layer, std::uint32_t serial, std::uint32_t, std::uint32_t) {
          auto& connection = *static_cast<Connection*>(data);
          // The acknowledgement has to precede the commit that attaches a picture, which
          // showNext() may make right away.
          zwlr_layer_surface_v1_ack_configure(layer, serial);
          connection.configured = true;
          connection.showNext();
        },
    .closed = [](void* data, zwlr_layer_surface_v1*) { static_cast<Connection*>(data)->dropSurface(); },
};

const wl_callback_listener frameListener = {
    .done =
        [](void* data, wl_callback*, std::uint32_t) {
          auto& connection = *static_cast<Connection*>(data);
          // Cleared first, since showNext() does nothing while a frame is outstanding.
          connection.frameDone.reset();
          connection.showNext();
        },
};

}  // namespace

void LayerShellPicture::Connection::makeSurface(Output* on, int newWidth, int newHeight) {
  surface.reset(wl_compositor_create_surface(compositor.get()));
  // An empty input region: every click goes to what lies below.
  auto* nothing = wl_compositor_create_region(compositor.get());
  wl_surface_set_input_region(surface.get(), nothing);
  wl_region_destroy(nothing);
  // The output is fixed when the layer surface is made; null leaves the choice to the compositor.
  layer.reset(zwlr_layer_shell_v1_get_layer_surface(layerShell.get(), surface.get(), on ? on->output.get() : nullptr,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "quellmar-overlay"));
  zwlr_layer_surface_v1_add_listener(layer.get(), &layerListener, this);
  zwlr_layer_surface_v1_set_anchor(layer.get(), ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT);
  // With -1 the surface is not shifted to make room for panels, so its margins count from the
  // output's real corner.
  zwlr_layer_surface_v1_set_exclusive_zone(layer.get(), -1);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer.get(), 0);
  zwlr_layer_surface_v1_set_size(layer.get(), static_cast<std::uint32_t>(newWidth), static_cast<std::uint32_t>(newHeight));
  output = on;
  width = newWidth;
  height = newHeight;
  left = top = 0;
  configured = false;
}

// Moves within an output need only new margins; another output or size needs a new surface, which
// starts unconfigured. Sizes round up to at least 1, so a width of 199.2 becomes 200. A frame at x
// 1930.4 on an output that starts at 1920 gets a left margin of 10. The margins take effect with
// present()'s next commit.
void LayerShellPicture::Connection::place(const Rect& frame) {
  Output* on = outputShowing(frame);
  const int newWidth = std::max(1, static_cast<int>(std::ceil(frame.size.width)));
  const int newHeight = std::max(1, static_cast<int>(std::ceil(frame.size.height)));
  if (layer && (on != output || newWidth != width || newHeight != height)) dropSurface();
  if (!layer) makeSurface(on, newWidth, newHeight);
  const Point corner = on ? on->area.origin : Point{0, 0};
  const int newLeft = static_cast<int>(std::lround(frame.minX() - corner.x));
  const int newTop = static_cast<int>(std::lround(frame.minY() - corner.y));
  if (newLeft != left || newTop != top || !configured) {
    zwlr_layer_surface_v1_set_margin(layer.get(), newTop, 0, 0, newLeft);
    left = newLeft;
    top = newTop;
  }
  scale = on ? on->scale : 1;
}

Buffer* LayerShellPicture::Connection::bufferFor(const Picture& picture) {
  // Idle buffers of another size go, while busy ones stay because the compositor may still read
  // them. Every idle buffer left therefore fits, and the loop below need not compare sizes.
  std::erase_if(buffers, [&](const auto& buffer) {
    return !buffer->busy && (buffer->width != picture.width || buffer->height != picture.height);
  });
  for (const auto& buffer : buffers)
    if (!buffer->busy) return buffer.get();
  auto made = std::make_unique<Buffer>();
  made->width = picture.width;
  made->height = picture.height;
  // Four bytes a pixel without padding: 400 × 200 pixels take 320000 bytes.
  made->size = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4;
  const int memory = memfd_create("quellmar-overlay", MFD_CLOEXEC);
  if (memory < 0) return nullptr;
  if (ftruncate(memory, static_cast<off_t>(made->size)) < 0) {
    close(memory);
    return nullptr;
  }
  made->data = mmap(nullptr, made->size, PROT_READ | PROT_WRITE, MAP_SHARED, memory, 0);
  if (made->data == MAP_FAILED) {
    close(memory);
    return nullptr;
  }
  auto* pool = wl_shm_create_pool(shm.get(), memory, static_cast<std::int32_t>(made->size));
  made->buffer.reset(wl_shm_pool_create_buffer(pool, 0, picture.width, picture.height, picture.width * 4,
                                               WL_SHM_FORMAT_ARGB8888));
  // The buffer keeps the pool's memory in use, and the mapping outlives the descriptor, so both
  // handles can go at once.
  wl_shm_pool_destroy(pool);
  close(memory);
  wl_buffer_add_listener(made->buffer.get(), &bufferListener, made.get());
  buffers.push_back(std::move(made));
  return buffers.back().get();
}

void LayerShellPicture::Connection::present(Waiting shown) {
  const auto& picture = shown.picture;
  // The copy below takes its length from width and height, so a shorter pixel vector would be read
  // past its end. Such a picture is dropped before any surface is touched.
  if (picture.width < 1 || picture.height < 1 ||
      picture.pixels.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height))
    return;
  place(shown.frame);
  if (!configured) {
    // The first commit asks for a configure; the picture follows it.
    wl_surface_commit(surface.get());
    // Parked again for the configure listener; isBusy() answers true until then.
    waiting = std::move(shown);
    flush();
    return;
  }
  auto* buffer = bufferFor(picture);
  if (!buffer) {
    Logger::overlay().error("No shared memory for the overlay's picture");
    return;
  }
  std::memcpy(buffer->data, picture.pixels.data(), buffer->size);
  buffer->busy = true;
  wl_surface_set_buffer_scale(surface.get(), scale);
  wl_surface_attach(surface.get(), buffer->buffer.get(), 0, 0);
  // Damage is given in surface coordinates, hence the logical size and not the picture's pixels.
  wl_surface_damage(surface.get(), 0, 0, width, height);
  // Requested before the commit, because the callback belongs to the commit that follows it.
  frameDone.reset(wl_surface_frame(surface.get()));
  wl_callback_add_listener(frameDone.get(), &frameListener, this);
  wl_surface_commit(surface.get());
  flush();
}

std::expected<std::unique_ptr<LayerShellPicture>, std::string> LayerShellPicture::create() {
  auto connection = std::make_unique<Connection>();
  connection->display.reset(wl_display_connect(nullptr));
  if (!connection->display) return std::unexpected("No Wayland display to show the overlay on.");
  connection->registry.reset(wl_display_get_registry(connection->display.get()));
  wl_registry_add_listener(connection->registry.get(), &registryListener, connection.get());
  // The globals, then the outputs' scales and places.
  for (int round = 0; round < 2; ++round)
    if (wl_display_roundtrip(connection->display.get()) < 0) return std::unexpected("The Wayland display does not answer.");
  if (!connection->compositor || !connection->shm) return std::unexpected("The Wayland display has no shared-memory surfaces.");
  if (!connection->layerShell) return std::unexpected("This desktop lets no program place a layer surface.");
  connection->notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(connection->display.get()), QSocketNotifier::Read);
  // The raw pointer holds because the notifier belongs to the connection itself, and moving the
  // unique_ptr below leaves the object where it is.
  QObject::connect(connection->notifier.get(), &QSocketNotifier::activated,
                   [state = connection.get()] { state->dispatch(); });
  return std::unique_ptr<LayerShellPicture>(new LayerShellPicture(std::move(connection)));
}

LayerShellPicture::LayerShellPicture(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

LayerShellPicture::~LayerShellPicture() {
  connection_->notifier.reset();
  connection_->dropSurface();
  connection_->outputs.clear();
}

// Chooses the output just as place() does, so a picture painted at this scale matches the buffer
// scale it is shown with. It is 1 when there are no outputs.
double LayerShellPicture::scaleAt(const Rect& frame) {
  const auto* output = connection_->outputShowing(frame);
  return output ? output->scale : 1;
}

void LayerShellPicture::show(const Rect& frame, Picture picture) {
  assertMainThread();
  auto& connection = *connection_;
  if (connection.broken) return;
  connection.waiting = Connection::Waiting{frame, std::move(picture)};
  // With no surface yet, present() makes one; with a configured one, it can draw. In between, the
  // configure listener picks up `waiting`, as the frame listener does while a frame is
  // outstanding. showNext() would not do here, since it returns when nothing is configured.
  if (!connection.layer || connection.configured) {
    if (!connection.frameDone) {
      auto next = std::move(*connection.waiting);
      connection.waiting.reset();
      connection.present(std::move(next));
    }
  }
}

void LayerShellPicture::hide() {
  assertMainThread();
  connection_->waiting.reset();
  connection_->dropSurface();
}

// A picture drawn but not yet confirmed does not count; only one still held back does.
bool LayerShellPicture::isBusy() const { return connection_->waiting.has_value(); }

}  // namespace quellmar::platform
