#pragma once

namespace quellmar::platform::quellmar_shell {

// Quellmar's GNOME Shell extension, as installed and as it answers on the
// session bus (resources/gnome-shell/).
inline constexpr const char* uuid = "quellmar@kestrov.dev";
inline constexpr const char* service = "dev.kestrov.quellmar.Shell";
inline constexpr const char* path = "/dev/kestrov/quellmar/Shell";
inline constexpr const char* interface = "dev.kestrov.quellmar.Shell1";
// The interface version this copy of Quellmar ships and speaks.
inline constexpr unsigned version = 1;

}  // namespace quellmar::platform::quellmar_shell
