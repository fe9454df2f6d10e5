# Where an installation puts its files (cmake --install build --prefix PREFIX,
# or scripts/install), in the usual places of GNUInstallDirs:
#
#   PREFIX/bin/              the programs a user runs (tobrel, hey, ...)
#   PREFIX/libexec/kits/     the platform's services (registrar, ...), which
#                            nobody runs by hand; the platform looks for them
#                            beside the running program first, then here
#                            (platform/private/ServicePrograms.h)
#   PREFIX/share/man/manN/   the manual pages
#
# kits_install_program(<target> [SERVICE] [MANUAL <page>...])
#
# Installs a program into PREFIX/bin, or with SERVICE into the service folder,
# together with its manual pages (files named NAME.SECTION, beside the
# calling CMakeLists.txt). A new service is installed with one call:
#
#   kits_install_program(registrar SERVICE MANUAL registrar.1)
include(GNUInstallDirs)

set(KITS_SERVICE_INSTALL_DIR ${CMAKE_INSTALL_LIBEXECDIR}/kits)
# The service folder as the platform finds it from a program's folder.
file(RELATIVE_PATH KITS_SERVICE_FOLDER_FROM_PROGRAMS
	${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/kits)

function(kits_install_program target)
	cmake_parse_arguments(P "SERVICE" "" "MANUAL" ${ARGN})
	if(P_SERVICE)
		set(destination ${KITS_SERVICE_INSTALL_DIR})
	else()
		set(destination ${CMAKE_INSTALL_BINDIR})
	endif()
	install(TARGETS ${target} RUNTIME DESTINATION ${destination})
	foreach(page IN LISTS P_MANUAL)
		if(NOT page MATCHES "\\.([1-9])$")
			message(FATAL_ERROR "kits_install_program: ${page} is no NAME.SECTION")
		endif()
		install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1})
	endforeach()
endfunction()
