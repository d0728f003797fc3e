# After the program is linked: the service worker, named by a digest of the
# page's files, and a gzip copy of each file beside it for the server.
#   cmake -DPAGE_DIR=... -DSOURCE=... -DMODULES=page.js,draw.js,... -P finish.cmake
string(REPLACE "," ";" MODULES "${MODULES}")
set(files index.html ${MODULES} page.css quinta.js quinta.wasm QUINTA.PCZ QUINTAEN.PCZ QUINTA.PFT
    manifest.webmanifest icon.svg icon-32.png icon-192.png icon-512.png)
set(digests "")
foreach(name ${files})
  file(SHA256 ${PAGE_DIR}/${name} digest)
  string(APPEND digests ${digest})
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 PAGE_VERSION)
set(PAGE_FILES "'./'")
foreach(name ${files})
  string(APPEND PAGE_FILES ", '${name}'")
endforeach()
configure_file(${SOURCE}/sw.js.in ${PAGE_DIR}/sw.js @ONLY)
# The pictures of the icons are compressed already.
list(FILTER files EXCLUDE REGEX "\\.png$")
foreach(name ${files} sw.js)
  # -n: no name or time inside, so one build gives the same bytes.
  execute_process(COMMAND gzip -9 -n -k -f ${PAGE_DIR}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${name} failed")
  endif()
endforeach()
