# Finishes the page in the build folder once ripple.js, ripple.wasm and the
# icons are made: copies index.html and the manifest, writes ripple.wasm as
# the script ripple-wasm.js for a page opened from the disk, writes the
# service worker with
# the list of the page's files and a cache name made from their contents
# (so that any change to any of them is a new version, picked up by the
# next visit), and writes a .gz and a .br beside every text file.
#
#   cmake -DSOURCE=... -DOUTPUT=... -DICONS=a.png;b.png -DGZIP=... -DBROTLI=...
#         -DBASE64=... -P finish_page.cmake

foreach(name index.html manifest.webmanifest)
  configure_file(${SOURCE}/${name} ${OUTPUT}/${name} COPYONLY)
endforeach()

execute_process(COMMAND ${BASE64} -w 0 ${OUTPUT}/ripple.wasm
                OUTPUT_VARIABLE wasm RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "base64 could not read ripple.wasm")
endif()
file(WRITE ${OUTPUT}/ripple-wasm.js
     "// ripple.wasm for a page opened from the disk; written by the build.\n"
     "rippleWasmLoaded('${wasm}');\n")

# What the service worker keeps at once: what the page needs to reach its
# first image, and the icons a browser shows first. The larger icons are
# kept when the browser asks for them.
set(kept index.html ripple.js ripple.wasm manifest.webmanifest icon-32.png icon-192.png)
set(PAGE_FILES "")
foreach(name IN LISTS kept)
  string(APPEND PAGE_FILES "  '${name}',\n")
endforeach()
# Every file of the page makes the version, kept or not.
set(files index.html ripple.js ripple.wasm ripple-wasm.js manifest.webmanifest)
foreach(icon IN LISTS ICONS)
  get_filename_component(name ${icon} NAME)
  list(APPEND files ${name})
endforeach()
set(hashes "")
foreach(name IN LISTS files)
  file(SHA256 ${OUTPUT}/${name} hash)
  string(APPEND hashes "${name} ${hash}\n")
endforeach()
string(SHA256 PAGE_VERSION "${hashes}")
string(SUBSTRING ${PAGE_VERSION} 0 16 PAGE_VERSION)
configure_file(${SOURCE}/service_worker.js ${OUTPUT}/sw.js @ONLY)

foreach(name index.html ripple.js ripple.wasm ripple-wasm.js sw.js manifest.webmanifest)
  execute_process(COMMAND ${GZIP} -9 -n -k -f ${OUTPUT}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${name}")
  endif()
  execute_process(COMMAND ${BROTLI} -q 11 -k -f ${OUTPUT}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "brotli could not compress ${name}")
  endif()
endforeach()
