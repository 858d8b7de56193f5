# Every third-party library the project links, found once here.
find_package(PkgConfig REQUIRED)
find_package(ICU 72 REQUIRED COMPONENTS uc i18n)
find_package(fmt REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(HUNSPELL REQUIRED IMPORTED_TARGET hunspell)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(GIO REQUIRED IMPORTED_TARGET gio-2.0)
find_package(OpenSSL 3 REQUIRED COMPONENTS Crypto)
# Updates: Ed25519 signatures, and the archives they come in.
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
find_package(LibArchive 3 REQUIRED)
# Qt 6: the main thread's event loop, the accessibility bus (QtDBus), the
# windows (with SVG for their symbols).
find_package(Qt6 6.4 REQUIRED COMPONENTS Core DBus Gui Widgets Svg)
# X11, on connections of our own (the workspace, the clipboard).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb xcb-res)
# The keyboard map, hot-key grabs, raw events and synthetic keys.
pkg_check_modules(XINPUT REQUIRED IMPORTED_TARGET xkbcommon xkbcommon-x11 xcb-xkb xcb-xinput xcb-xtest)
# Wayland: the overlay's layer surface, on a connection of our own, and the
# protocols it speaks.
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
# KWin's fake input (PLASMA_WAYLAND_PROTOCOLS_DIR).
find_package(PlasmaWaylandProtocols REQUIRED)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

find_path(ASIO_INCLUDE_DIR asio.hpp REQUIRED)
add_library(quellmar_asio INTERFACE)
target_include_directories(quellmar_asio SYSTEM INTERFACE ${ASIO_INCLUDE_DIR})
# asio tells whether the library has std::aligned_alloc from macros that a
# standard header defines; in a file that includes asio first it would decide
# otherwise than in the rest, and inline code would free with one allocator
# what another allocated. Every translation unit gets the same answer here.
# co_await it finds on g++ only; clang (the fuzz targets' compiler) has it too.
target_compile_definitions(quellmar_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_HAS_STD_ALIGNED_ALLOC=1
                                                   ASIO_HAS_CO_AWAIT=1)
target_link_libraries(quellmar_asio INTERFACE Threads::Threads)

# GNU Aspell: the spell checker's suggestions (it has no pkg-config file).
find_path(ASPELL_INCLUDE_DIR aspell.h REQUIRED)
find_library(ASPELL_LIBRARY NAMES aspell REQUIRED)
add_library(quellmar_aspell INTERFACE)
target_include_directories(quellmar_aspell SYSTEM INTERFACE ${ASPELL_INCLUDE_DIR})
target_link_libraries(quellmar_aspell INTERFACE ${ASPELL_LIBRARY})

find_path(CLD2_INCLUDE_DIR cld2/public/compact_lang_det.h REQUIRED)
# libcld2 holds the code and small tables; libcld2_full, loaded ahead of it,
# the full tables that take their place. Nothing refers to libcld2_full
# directly, so it must be kept against --as-needed.
find_library(CLD2_CODE_LIBRARY NAMES cld2 REQUIRED)
find_library(CLD2_FULL_TABLES NAMES cld2_full REQUIRED)
add_library(quellmar_cld2 INTERFACE)
target_include_directories(quellmar_cld2 SYSTEM INTERFACE ${CLD2_INCLUDE_DIR})
target_link_libraries(quellmar_cld2 INTERFACE -Wl,--no-as-needed ${CLD2_FULL_TABLES} -Wl,--as-needed ${CLD2_CODE_LIBRARY})

if(QUELLMAR_BUILD_TESTS)
  find_package(GTest REQUIRED)
  # The field host programs of the desktop tests.
  pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
  pkg_check_modules(GTK4 REQUIRED IMPORTED_TARGET gtk4)
  # The window tests drive real widgets.
  find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
endif()
if(QUELLMAR_BUILD_TESTS OR QUELLMAR_BUILD_BENCHMARKS)
  # Debian builds cpp-httplib as a library: its header alone does not link.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
endif()
if(QUELLMAR_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# llama.cpp, built by scripts/install-llama into a cache outside the tree.
set(QUELLMAR_DEPS_DIR "$ENV{QUELLMAR_DEPS_DIR}" CACHE PATH "Cache folder of scripts/install-llama")
set(_quellmar_user_cache "$ENV{XDG_CACHE_HOME}")
if(NOT _quellmar_user_cache)
  set(_quellmar_user_cache "$ENV{HOME}/.cache")
endif()
find_package(llama CONFIG NO_DEFAULT_PATH PATHS
  ${QUELLMAR_DEPS_DIR}/llama.cpp/prefix
  /var/cache/quellmar-deps/llama.cpp/prefix
  ${_quellmar_user_cache}/quellmar-deps/llama.cpp/prefix)
if(NOT llama_FOUND)
  message(FATAL_ERROR "llama.cpp not found: run scripts/install-deps first")
endif()
# llama-common brings the chat-template engine.
find_library(QUELLMAR_LLAMA_COMMON llama-common REQUIRED NO_DEFAULT_PATH PATHS ${LLAMA_LIB_DIR})
add_library(quellmar_llama INTERFACE)
target_link_libraries(quellmar_llama INTERFACE ${QUELLMAR_LLAMA_COMMON} llama)
find_program(QUELLMAR_LLAMA_BENCH llama-bench REQUIRED NO_DEFAULT_PATH PATHS ${LLAMA_BIN_DIR})
