# Installs the Khronos glTF validator with npm into PREFIX unless it is there
# already, so a warm build tree never downloads it again. A failure (no
# network) is a warning: the tests that need it then say it is missing.
#   cmake -DNPM=... -DPREFIX=... -DPACKAGE=name@version -P installValidator.cmake
if(EXISTS "${PREFIX}/node_modules/gltf-validator/package.json")
  return()
endif()
message(STATUS "Installing ${PACKAGE} into ${PREFIX}")
execute_process(
  COMMAND "${NPM}" install --prefix "${PREFIX}" --no-audit --no-fund --loglevel=error "${PACKAGE}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "npm could not install ${PACKAGE} into ${PREFIX}: the glTF validation tests will fail")
endif()
