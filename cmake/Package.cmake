# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package for Debian 12, quillmere_VERSION_ARCH.deb: scripts/package runs cpack in a
# build folder of its own.
set(CPACK_PACKAGE_NAME quillmere)
set(CPACK_PACKAGE_VENDOR "Quillmere")
# The project has no mail address: this one says so, in the top-level domain kept for
# names that can never be reached.
set(CPACK_PACKAGE_CONTACT "Quillmere developers (no mail address) <none@quillmere.invalid>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillmere.github.io/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Japanese-UI editor for hand-written HTML pages")
set(CPACK_PACKAGE_DESCRIPTION "A small editor for people who keep a home page and type its\n\
markup themselves. Its interface is in Japanese. Tag commands on function keys\n\
wrap the selection in markup or put a tag in its place, templates start a\n\
page, a colour mixer puts colour codes on the clipboard, a search dialog finds\n\
and replaces text, and the Table Maker and the CSV conversion write table\n\
markup. Pages are Shift_JIS (code page 932), UTF-8 or EUC-JP text files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# One package of everything, with lintian's overrides, which a plain install leaves out.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified debian)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
# The libraries come from dpkg-shlibdeps; the rest the program needs at run time but does not
# link: the libraries it opens at their first use (src/CMakeLists.txt), the X11 platform
# plugin, Qt's Japanese texts and the document font.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libmicrohttpd12, libtidy5deb1, libuchardet0, qt6-qpa-plugins, qt6-translations-l10n, fonts-ipafont-gothic")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The About box's title is set in IPA Mincho; ブラウザ表示 and the live preview open the
# user's browser through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-mincho, xdg-utils")
# Typing Japanese needs an input method with its Qt 6 module; a Wayland desktop needs Qt's
# Wayland platform plugin, or the program runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS
    "fcitx5-mozc, fcitx5-frontend-qt6, qt6-wayland, fonts-noto-cjk, fonts-vlgothic")

include(CPack)
