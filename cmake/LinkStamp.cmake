# Run by an executable's link, just before the linker (PRE_LINK, see
# tarvo_link_date in TarvoTargets.cmake): compiles the time of this link into
# the object the link takes, so the program's link date is the time it was
# last linked, and a build that links nothing writes nothing.
#   cmake -DCOMPILER=<c++> -DOBJECT=<object file> -P LinkStamp.cmake
string(TIMESTAMP stamp "%Y-%m-%dT%H:%M:%SZ" UTC)
set(source ${OBJECT}.cpp)
file(WRITE ${source} "// Written at each link of the executable.\n"
                     "extern const char kTarvoLinkTimestamp[];\n"
                     "const char kTarvoLinkTimestamp[] = \"${stamp}\";\n")
execute_process(COMMAND ${COMPILER} -c ${source} -o ${OBJECT} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "the link date ${source} did not compile")
endif()
