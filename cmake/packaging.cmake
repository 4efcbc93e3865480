# Installation and the Debian package (cpack -G DEB in the build folder).
# Included from the top-level CMakeLists.txt after the two programs exist.

install(TARGETS kalmira kalmira-calc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Desktop integration: launcher, icons, AppStream metadata.
install(FILES data/org.kalmira.Kalmira.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/org.kalmira.Kalmira.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/icons/kalmira-24.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/24x24/apps
        RENAME kalmira.png)
install(FILES data/icons/kalmira.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Manual pages and the changelog go out compressed as Debian wants them:
# gzip -9 without name and time stamp (-n), so the same source gives the same
# bytes.
function(kalmira_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND gzip -9n -c ${source} > ${target}
    DEPENDS ${source}
    VERBATIM)
endfunction()
set(compressed ${CMAKE_BINARY_DIR}/compressed)
file(MAKE_DIRECTORY ${compressed})
kalmira_gzip(${CMAKE_SOURCE_DIR}/docs/kalmira.1 ${compressed}/kalmira.1.gz)
kalmira_gzip(${CMAKE_SOURCE_DIR}/docs/kalmira-calc.1 ${compressed}/kalmira-calc.1.gz)
kalmira_gzip(${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${compressed}/changelog.gz)
add_custom_target(compressed_docs ALL
  DEPENDS ${compressed}/kalmira.1.gz ${compressed}/kalmira-calc.1.gz ${compressed}/changelog.gz)
# scripts/run.sh builds the two programs only; the installation that may
# follow needs the compressed pages too.
add_dependencies(kalmira compressed_docs)
install(FILES ${compressed}/kalmira.1.gz ${compressed}/kalmira-calc.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/debian/copyright ${compressed}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The help page the window shows (Hilfe, F1), for a browser as well.
install(FILES data/kalmira-hilfe.html DESTINATION ${CMAKE_INSTALL_DATADIR}/kalmira)

# The package. A native Debian package (the version has no Debian revision),
# so its changelog is usr/share/doc/kalmira/changelog.gz. Binaries are
# stripped; the debug information stays in the build folder.
#
# lintian (bookworm) on the .deb reports no error or warning. Only
# information tags (lintian -I) remain: hardening-no-bindnow and
# hardening-no-fortify-functions, as the build does not take Debian's
# hardening flags from dpkg-buildflags, and binary-has-unneeded-section
# .comment, the compiler's version note that CPack's strip keeps.
set(CPACK_PACKAGE_NAME kalmira)
set(CPACK_PACKAGE_VENDOR "Kalmira")
set(CPACK_PACKAGE_CONTACT "Kalmira developers <dev@kalmira.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for six probability distributions (German texts)")
set(CPACK_PACKAGE_DESCRIPTION
  "Kalmira computes P(X = k) or the density and P(X <= k) of the binomial,
hypergeometric, Poisson, geometric, normal and exponential
distributions to 12 significant digits, and the binomial mean and
standard deviation (the latter to 8), in x87 double-extended arithmetic.
One window holds the parameters and results of all six; kalmira-calc runs
the same calculation on the command line.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window needs Qt's X11 platform plugin, the fonts it is drawn with and
# Qt's German translation (its edit menus and dialogs); none of them shows in
# the libraries the programs link. The fonts: Liberation for the form's faces
# (window/look.cpp), DejaVu for the toolkit's sans-serif face and the glyphs
# Liberation lacks (the chart's superscript digits and minus); the test
# drawn_glyphs checks every character the program draws against them.
set(KALMIRA_FONT_PACKAGES fonts-liberation fonts-dejavu-core)
list(JOIN KALMIRA_FONT_PACKAGES ", " font_depends)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, ${font_depends}, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
