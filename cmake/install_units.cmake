# Run by "cmake --install" (and by cpack): the systemd units and the example
# conf, with the paths of the prefix installed into. The units go under
# PREFIX/lib/systemd/system; the conf under PREFIX/etc/kx-desc, or
# /etc/kx-desc for the prefix /usr, as Debian keeps a package's
# configuration. Expects KX_SOURCE_DIR, KX_BINARY_DIR and KX_BINDIR.
set(prefix "${CMAKE_INSTALL_PREFIX}")
if(prefix STREQUAL "/usr")
  set(KX_CONF_DIR "/etc/kx-desc")
else()
  set(KX_CONF_DIR "${prefix}/etc/kx-desc")
endif()
set(KX_BIN_DIR "${prefix}/${KX_BINDIR}")
set(KX_STATE_DIR "/var/lib/kx-desc")
set(generated "${KX_BINARY_DIR}/units")
file(MAKE_DIRECTORY "${generated}")
configure_file("${KX_SOURCE_DIR}/packaging/systemd/kx-desc@.service.in"
               "${generated}/kx-desc@.service" @ONLY)
configure_file("${KX_SOURCE_DIR}/packaging/systemd/kx-desc@.timer"
               "${generated}/kx-desc@.timer" COPYONLY)
configure_file("${KX_SOURCE_DIR}/packaging/systemd/kx-desc@.path"
               "${generated}/kx-desc@.path" COPYONLY)
configure_file("${KX_SOURCE_DIR}/packaging/systemd/example.conf"
               "${generated}/example.conf" @ONLY)
file(INSTALL "${generated}/kx-desc@.service" "${generated}/kx-desc@.timer"
     "${generated}/kx-desc@.path" DESTINATION "${prefix}/lib/systemd/system"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(INSTALL "${generated}/example.conf" DESTINATION "${KX_CONF_DIR}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The rotation of the runs' logs, beside the conf: /etc/logrotate.d for the
# prefix /usr, where logrotate reads it.
get_filename_component(etc "${KX_CONF_DIR}" DIRECTORY)
file(INSTALL "${KX_SOURCE_DIR}/packaging/logrotate/kx-desc"
     DESTINATION "${etc}/logrotate.d"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
