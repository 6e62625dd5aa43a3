# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the program as a desktop program: bin/, the desktop entry, the AppStream metainfo
# and the icon in the hicolor theme, all named after the desktop id.
include(GNUInstallDirs)

set(QM_DESKTOP_ID io.github.quillmere.Quillmere)
# The day this version was released, for the metainfo's release list.
set(QM_RELEASE_DATE 2026-12-18)

set(QM_DESKTOP_FILE ${PROJECT_SOURCE_DIR}/resources/desktop/${QM_DESKTOP_ID}.desktop)
set(QM_METAINFO_FILE ${PROJECT_BINARY_DIR}/${QM_DESKTOP_ID}.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/${QM_DESKTOP_ID}.metainfo.xml.in
               ${QM_METAINFO_FILE} @ONLY)

install(TARGETS quillmere RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${QM_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QM_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
