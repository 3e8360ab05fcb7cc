# Generated content and the audio backend's linkage. Included from CMakeLists.txt after the tools
# (it needs the `sfx` target) and before the archive (which packs what this file generates).
#
# Into ${CB_GENERATED_CONTENT} (a second content folder for pak, laid out like content/):
#   sprites/<name>.png  rasterised from content/sprites/<name>.svg by rsvg-convert, one command each
#   sounds/<name>.wav   synthesised from content/sounds/<name>.json by tools/sfx, one command each
#   fonts/wqy-microhei.ttc  copied from the system package fonts-wqy-microhei (never committed)
# so that only changed sources are rebuilt. Sets CB_GENERATED_FILES (everything the archive must
# wait for) and the target `generated_content`.

# ---------------------------------------------------------------------------
# Audio device: SDL_mixer over SDL2 (the package pulls SDL2 in through pkg-config).
pkg_check_modules(CB_SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
target_link_libraries(cb_platform PRIVATE PkgConfig::CB_SDL2_MIXER)

# ---------------------------------------------------------------------------
set(CB_GENERATED_CONTENT ${CMAKE_BINARY_DIR}/generated-content)
set(CB_FONT_SOURCE /usr/share/fonts/truetype/wqy/wqy-microhei.ttc CACHE FILEPATH
  "The CJK + Latin font packed into the archive (package fonts-wqy-microhei)")

find_program(CB_RSVG_CONVERT rsvg-convert)
if(NOT CB_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert not found: install librsvg2-bin (scripts/deps.sh does this)")
endif()
if(NOT EXISTS ${CB_FONT_SOURCE})
  message(FATAL_ERROR "font ${CB_FONT_SOURCE} not found: install fonts-wqy-microhei (scripts/deps.sh does this)")
endif()

file(GLOB CB_SPRITE_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/sprites/*.svg)
file(GLOB CB_SOUND_RECIPES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/sounds/*.json)
list(SORT CB_SPRITE_SOURCES)
list(SORT CB_SOUND_RECIPES)

set(CB_GENERATED_FILES "")
set(cb_expected "")

foreach(svg ${CB_SPRITE_SOURCES})
  get_filename_component(name ${svg} NAME_WLE)
  set(png ${CB_GENERATED_CONTENT}/sprites/${name}.png)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CB_GENERATED_CONTENT}/sprites
    COMMAND ${CB_RSVG_CONVERT} --format=png --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Rasterising sprite ${name}"
    VERBATIM)
  list(APPEND CB_GENERATED_FILES ${png})
  list(APPEND cb_expected ${png})
endforeach()

foreach(recipe ${CB_SOUND_RECIPES})
  get_filename_component(name ${recipe} NAME_WLE)
  set(wav ${CB_GENERATED_CONTENT}/sounds/${name}.wav)
  add_custom_command(
    OUTPUT ${wav}
    COMMAND sfx ${recipe} ${wav}
    DEPENDS sfx ${recipe}
    COMMENT "Synthesising sound ${name}"
    VERBATIM)
  list(APPEND CB_GENERATED_FILES ${wav})
  list(APPEND cb_expected ${wav})
endforeach()

get_filename_component(cb_font_file ${CB_FONT_SOURCE} NAME)
set(cb_font_out ${CB_GENERATED_CONTENT}/fonts/${cb_font_file})
add_custom_command(
  OUTPUT ${cb_font_out}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CB_FONT_SOURCE} ${cb_font_out}
  DEPENDS ${CB_FONT_SOURCE}
  COMMENT "Copying font ${cb_font_file}"
  VERBATIM)
list(APPEND CB_GENERATED_FILES ${cb_font_out})
list(APPEND cb_expected ${cb_font_out})

# A source that was deleted or renamed must not leave its old output behind to be packed: the
# globs above re-run configuration whenever the set of sources changes, so prune here, and keep a
# list of the outputs whose change (a new time stamp) makes the archive rebuild.
file(GLOB_RECURSE cb_existing ${CB_GENERATED_CONTENT}/*)
foreach(f ${cb_existing})
  list(FIND cb_expected ${f} cb_index)
  if(cb_index EQUAL -1)
    file(REMOVE ${f})
  endif()
endforeach()
set(cb_manifest ${CMAKE_BINARY_DIR}/generated-content.list)
string(REPLACE ";" "\n" cb_manifest_text "${cb_expected}")
if(EXISTS ${cb_manifest})
  file(READ ${cb_manifest} cb_old_manifest)
else()
  set(cb_old_manifest "")
endif()
if(NOT cb_old_manifest STREQUAL "${cb_manifest_text}\n")
  file(WRITE ${cb_manifest} "${cb_manifest_text}\n")
endif()
list(APPEND CB_GENERATED_FILES ${cb_manifest})

add_custom_target(generated_content ALL DEPENDS ${CB_GENERATED_FILES})
