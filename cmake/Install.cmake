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

# A stripped program still carries the compilers' notes; Debian's own strip removes them too.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/quillmere\"
    COMMAND_ERROR_IS_FATAL ANY)
endif()")

# The manual pages and the change log, compressed reproducibly (no name, no time) as Debian
# keeps them; the copyright file in Debian's machine-readable form.
set(QM_PACKAGE_FILES ${PROJECT_SOURCE_DIR}/resources/package)
function(quillmere_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9nc \"$0\" >\"$1\"" ${source} ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
set(QM_COMPRESSED
    ${PROJECT_BINARY_DIR}/man/quillmere.1.gz
    ${PROJECT_BINARY_DIR}/man/ja/quillmere.1.gz
    ${PROJECT_BINARY_DIR}/changelog.gz)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man/ja)
quillmere_gzip(${PROJECT_SOURCE_DIR}/resources/man/quillmere.1 ${PROJECT_BINARY_DIR}/man/quillmere.1.gz)
quillmere_gzip(${PROJECT_SOURCE_DIR}/resources/man/ja/quillmere.1
               ${PROJECT_BINARY_DIR}/man/ja/quillmere.1.gz)
quillmere_gzip(${QM_PACKAGE_FILES}/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
add_custom_target(quillmere_compressed ALL DEPENDS ${QM_COMPRESSED})

install(FILES ${PROJECT_BINARY_DIR}/man/quillmere.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/man/ja/quillmere.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
set(QM_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quillmere)
install(FILES ${QM_PACKAGE_FILES}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${QM_DOCDIR})
# Only the Debian package carries lintian's overrides.
install(FILES ${QM_PACKAGE_FILES}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME quillmere COMPONENT debian EXCLUDE_FROM_ALL)
