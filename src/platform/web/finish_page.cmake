# Finishes the page in the build folder once ripple.js and the icons are
# made: copies index.html and the manifest, writes the service worker with
# the list of the page's files and a cache name made from their contents
# (so that any change to any of them is a new version, picked up by the
# next visit), and writes a .gz and a .br beside every text file.
#
#   cmake -DSOURCE=... -DOUTPUT=... -DICONS=a.png;b.png -DGZIP=... -DBROTLI=...
#         -P finish_page.cmake

foreach(name index.html manifest.webmanifest)
  configure_file(${SOURCE}/${name} ${OUTPUT}/${name} COPYONLY)
endforeach()

set(files index.html ripple.js manifest.webmanifest)
foreach(icon IN LISTS ICONS)
  get_filename_component(name ${icon} NAME)
  list(APPEND files ${name})
endforeach()

set(hashes "")
set(PAGE_FILES "")
foreach(name IN LISTS files)
  file(SHA256 ${OUTPUT}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
  string(APPEND PAGE_FILES "  '${name}',\n")
endforeach()
string(SHA256 PAGE_VERSION "${hashes}")
string(SUBSTRING ${PAGE_VERSION} 0 16 PAGE_VERSION)
configure_file(${SOURCE}/service_worker.js ${OUTPUT}/sw.js @ONLY)

foreach(name index.html ripple.js sw.js manifest.webmanifest)
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${OUTPUT}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${name}")
  endif()
  execute_process(COMMAND ${BROTLI} -q 11 -k -f ${OUTPUT}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli could not compress ${name}")
  endif()
endforeach()
