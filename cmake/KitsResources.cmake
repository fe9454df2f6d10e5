# kits_add_resources(<target> <definition file>)
#
# Gives a program its resources (signature, launch flags, file type, icons):
# the build tool rescomp compiles the text definition into a C++ source that
# is linked into the target, where the resources lie in an allocated
# read-only ELF section (.kits_resources) that survives strip. The platform
# reads them from the program file (BApplication takes its launch flags from
# there); listres lists them.
#
# The definition, one resource a statement ('#' starts a comment):
#
#   resource 'MIMS' 1 "BEOS:APP_SIG" text "application/x-vnd.example-App"
#   resource 'APPF' 1 "BEOS:APP_FLAGS" int32 0
#   resource 'MICN' 101 "BEOS:M:STD_ICON" bytes {
#       00 00 1f 1f ...            # rows of hex pairs, palette indices
#   }
#
# A type code in single quotes, an id, a name in double quotes and a value:
# text (stored with its NUL), int32 (decimal or 0x hex) or bytes ('ICON'
# exactly 1024, 'MICN' exactly 256). The whole form: tools/rescomp/README.md.
# One definition per target.
function(kits_add_resources target definition)
	get_filename_component(definition "${definition}" ABSOLUTE)
	get_target_property(existing ${target} KITS_RESOURCE_DEFINITION)
	if(existing)
		message(FATAL_ERROR
			"kits_add_resources: ${target} has its resources from ${existing}")
	endif()
	set_target_properties(${target} PROPERTIES
		KITS_RESOURCE_DEFINITION "${definition}")

	set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp")
	add_custom_command(OUTPUT "${output}"
		COMMAND rescomp "${definition}" "${output}"
		DEPENDS rescomp "${definition}"
		COMMENT "Compiling the resources of ${target}"
		VERBATIM)
	target_sources(${target} PRIVATE "${output}")
endfunction()
