# Read by cpack before it installs into the package (CPACK_PROJECT_CONFIG_FILE, cmake/Package.cmake): the package's
# version from the build stamp of the sources as they are now (the stamp's time, as scripts/build-stamp.sh takes it
# for the program), and the package's changelog naming that version.
execute_process(COMMAND bash ${CPACK_KEZ_SOURCE_DIR}/scripts/build-stamp.sh --epoch ${CPACK_KEZ_SOURCE_DIR}
                OUTPUT_VARIABLE kez_epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE kez_failed)
if(kez_failed OR NOT kez_epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "no build stamp for the package's version")
endif()
execute_process(COMMAND date -u -d @${kez_epoch} +%Y.%m.%d.%H%M%S
                OUTPUT_VARIABLE CPACK_PACKAGE_VERSION OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND env LC_ALL=C date -u -R -d @${kez_epoch}
                OUTPUT_VARIABLE kez_date OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND git -C ${CPACK_KEZ_SOURCE_DIR} log -1 --format=%h
                OUTPUT_VARIABLE kez_commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE kez_no_git)
if(kez_no_git OR kez_commit STREQUAL "")
  set(kez_what "Build of sources stamped ${kez_date}.")
else()
  set(kez_what "Build of commit ${kez_commit}.")
endif()
set(kez_changelog ${CPACK_KEZ_PACKAGING_OUT}/changelog)
file(WRITE ${kez_changelog}
     "kez-erp (${CPACK_PACKAGE_VERSION}) stable; urgency=medium\n\n  * ${kez_what}\n\n -- ${CPACK_PACKAGE_CONTACT}  ${kez_date}\n")
execute_process(COMMAND sh -c "gzip -9n < \"$0\" > \"$0.gz\"" ${kez_changelog} RESULT_VARIABLE kez_failed)
if(kez_failed)
  message(FATAL_ERROR "the package's changelog is not written")
endif()
