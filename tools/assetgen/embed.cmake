include_guard(GLOBAL)

# tevarion_embed_assets(TARGET <name> INPUT <dir> [NAME <ns::fn>])
#
# Adds the static library <name> holding every file under INPUT as a compiled
# asset table, returned by the function NAME (tevarion::embedded_assets by
# default) declared in the header <ns>/<fn>.h. The table is generated again
# whenever a file under INPUT changes, appears or disappears.
function(tevarion_embed_assets)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;INPUT;NAME" "")
  if(NOT arg_TARGET OR NOT arg_INPUT)
    message(FATAL_ERROR "tevarion_embed_assets: TARGET and INPUT are required")
  endif()
  if(NOT arg_NAME)
    set(arg_NAME "tevarion::embedded_assets")
  endif()
  get_filename_component(input "${arg_INPUT}" ABSOLUTE)
  if(NOT IS_DIRECTORY "${input}")
    message(FATAL_ERROR
      "tevarion_embed_assets: the folder ${input} does not exist. "
      "Build the web export first (make build), or point TEVARION_WEB_OUT at it.")
  endif()

  string(REPLACE "::" "/" stem "${arg_NAME}")
  set(out_dir "${CMAKE_CURRENT_BINARY_DIR}/${arg_TARGET}")
  set(source "${out_dir}/${stem}.cpp")
  set(header "${out_dir}/${stem}.h")

  # CONFIGURE_DEPENDS makes each build check the list again; the list file
  # changes (and so triggers the generator) when a file is added or removed,
  # which the timestamps of the remaining files alone would not show.
  file(GLOB_RECURSE inputs LIST_DIRECTORIES false CONFIGURE_DEPENDS "${input}/*")
  list(SORT inputs)
  string(REPLACE ";" "\n" listing "${inputs}")
  set(listing_file "${out_dir}/inputs.txt")
  set(previous "")
  if(EXISTS "${listing_file}")
    file(READ "${listing_file}" previous)
  endif()
  if(NOT previous STREQUAL listing)
    file(WRITE "${listing_file}" "${listing}")
  endif()

  add_custom_command(
    OUTPUT "${source}" "${header}"
    COMMAND assetgen --input "${input}" --output "${out_dir}" --name "${arg_NAME}"
    DEPENDS assetgen "${listing_file}" ${inputs}
    COMMENT "Embedding ${input} as ${arg_NAME}"
    VERBATIM)

  add_library(${arg_TARGET} STATIC "${source}" "${header}")
  target_include_directories(${arg_TARGET} PUBLIC "${out_dir}")
  target_link_libraries(${arg_TARGET} PUBLIC shell_api)
endfunction()
