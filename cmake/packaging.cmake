# The Debian package (CPack): scripts/build-deb.sh builds it.
#
# Its dependencies come from dpkg-shlibdeps over what is installed, so they
# follow whatever we link. Qt's plug-ins are loaded at run time, not linked,
# and have to be named: the platform plug-ins (xcb, and through it GLX and
# Mesa's drivers) and the image formats, for TIFF depth maps.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vardelo)
set(CPACK_PACKAGE_VENDOR "Vardelo")
set(CPACK_PACKAGE_CONTACT "Vardelo developers <vardelo@users.noreply.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turns greyscale depth maps into 3D meshes")
set(CPACK_PACKAGE_DESCRIPTION
    "Vardelo opens a bitmap whose grey level is height, filters it, shows it as a
coloured triangle mesh in an OpenGL viewer and exports a regular-grid
triangulation as OBJ, ASCII STL or binary STL. vardelo-export does the same
exports from a shell for many maps at once. The package also holds the
Kestrov image-filter library and the Glimra vision-filter plug-in with their
C headers and pkg-config files.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # vardelo_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-image-formats-plugins")
set(CPACK_STRIP_FILES ON)

include(CPack)
