# The service worker of one build: cmake -DSITE=folder -DTEMPLATE=sw.js "-DFILES=a;b" -P offline.cmake
# writes SITE/sw.js, its cache named by the hash of every file it keeps, so a new build (and only
# a new build) has a new worker; it knows each file by its hash, so it keeps no other build's.
set(listing "")
set(names "")
foreach(file IN LISTS FILES)
  file(SHA256 "${SITE}/${file}" hash)
  string(APPEND listing "${file} ${hash}\n")
  list(APPEND names "'${file}': '${hash}'")
endforeach()
string(SHA256 build "${listing}")
string(SUBSTRING "${build}" 0 16 KALMIRO_BUILD)
list(JOIN names ",\n  " KALMIRO_FILES)
configure_file("${TEMPLATE}" "${SITE}/sw.js" @ONLY)
