# The Debian package: `cpack -G DEB` in a build folder packs what
# `cmake --install` installs, under /usr (scripts/package builds one).
# The libraries it links come from dpkg-shlibdeps (llama.cpp is linked in
# statically); what it opens at run time is listed here.
set(CPACK_PACKAGE_NAME quellmar)
set(CPACK_PACKAGE_VENDOR "${QUELLMAR_DEVELOPER_NAME}")
set(CPACK_PACKAGE_CONTACT "${QUELLMAR_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fixes typing mistakes in the text field you are typing in")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUELLMAR_BUILD_NUMBER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUELLMAR_WEBSITE_ADDRESS}")
# The lines under the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A double tap of Ctrl, or a shortcut, reads the focused text field of any
application through the accessibility bus, corrects it with a language model
that runs on this computer (the built-in one on the system's dictionaries, or
a local model downloaded when asked) and writes the corrections back.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The accessibility bus that fields are read and written over; the English
# dictionaries, the word counts and the top-level domains of the built-in model.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "at-spi2-core, hunspell-en-us, aspell-en, onboard-data, publicsuffix")
# The other languages' dictionaries, the desktop's palette and fonts, opening links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "hunspell-de-de, hunspell-fr, hunspell-es, hunspell-it, hunspell-nl, hunspell-pt-pt, hunspell-pt-br, \
aspell-de, aspell-fr, aspell-es, aspell-it, aspell-nl, aspell-pt-pt, aspell-pt-br, qt6-gtk-platformtheme, xdg-utils")
include(CPack)
