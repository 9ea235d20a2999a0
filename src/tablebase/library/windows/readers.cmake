# The two readers for Windows, built from Debian's source packages of fathom and gaviotatb
# (unpacked by tools/fetch-sources; the project keeps no copy), with the options Debian
# builds them with, and linked into the library whole.
set(TARNWICK_READER_SOURCES "" CACHE PATH "Folder holding Debian's unpacked fathom and gaviotatb sources")
file(GLOB FATHOM_SOURCE_DIR LIST_DIRECTORIES true ${TARNWICK_READER_SOURCES}/fathom-*)
file(GLOB GAVIOTA_SOURCE_DIR LIST_DIRECTORIES true ${TARNWICK_READER_SOURCES}/gaviotatb-*)
# Linked in, as the runtimes are.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB)
if(NOT (TARNWICK_READER_SOURCES AND IS_DIRECTORY "${FATHOM_SOURCE_DIR}" AND IS_DIRECTORY "${GAVIOTA_SOURCE_DIR}"
        AND ZLIB_FOUND))
  return()
endif()

add_library(fathom_reader STATIC ${FATHOM_SOURCE_DIR}/src/tbprobe.c)
set_target_properties(fathom_reader PROPERTIES C_STANDARD 99 C_EXTENSIONS ON)
target_include_directories(fathom_reader PRIVATE ${FATHOM_SOURCE_DIR}/src)
target_compile_definitions(fathom_reader PRIVATE TB_NO_THREADS TB_NO_HW_POP_COUNT)
target_compile_options(fathom_reader PRIVATE -w)

set(GAVIOTA_FILES gtb-probe.c gtb-dec.c gtb-att.c sysport/sysport.c compression/wrap.c
    compression/huffman/hzip.c compression/lzma/LzmaEnc.c compression/lzma/LzmaDec.c
    compression/lzma/Alloc.c compression/lzma/LzFind.c compression/lzma/Lzma86Enc.c
    compression/lzma/Lzma86Dec.c compression/lzma/Bra86.c compression/liblzf/lzf_c.c
    compression/liblzf/lzf_d.c)
list(TRANSFORM GAVIOTA_FILES PREPEND ${GAVIOTA_SOURCE_DIR}/)
add_library(gaviota_reader STATIC ${GAVIOTA_FILES})
target_include_directories(gaviota_reader PRIVATE ${GAVIOTA_SOURCE_DIR}/sysport ${GAVIOTA_SOURCE_DIR}/compression
  ${GAVIOTA_SOURCE_DIR}/compression/liblzf ${GAVIOTA_SOURCE_DIR}/compression/lzma
  ${GAVIOTA_SOURCE_DIR}/compression/huffman)
# MINGW picks the reader's Windows threads and clock; its 64-bit Windows branch spells
# the compiler's 64-bit type as Microsoft's compiler does. Its tb_init is renamed apart
# from the Syzygy reader's (windows/own_symbol.cpp finds each).
target_compile_definitions(gaviota_reader PRIVATE MINGW _int64=__int64 tb_init=gaviota_tb_init)
target_compile_options(gaviota_reader PRIVATE -w)
target_link_libraries(gaviota_reader PRIVATE ZLIB::ZLIB)

set(FATHOM_LIBRARY fathom_reader)
set(FATHOM_INCLUDE_DIR ${FATHOM_SOURCE_DIR}/src)
set(GAVIOTA_LIBRARY gaviota_reader ZLIB::ZLIB)
set(GAVIOTA_INCLUDE_DIR ${GAVIOTA_SOURCE_DIR})
