# Empties the scratch corpus folder of each seeded fuzz target (cmake -P).
foreach(name IN LISTS NAMES)
  file(REMOVE_RECURSE ${ROOT}/${name})
  file(MAKE_DIRECTORY ${ROOT}/${name})
endforeach()
