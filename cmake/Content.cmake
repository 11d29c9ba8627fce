# Turns content-src/ into content/*.pac beside the game binary.
# Each archive's recipe lives in content-src/<archive>/ and is built by
# korvane-tool; archives are added here as their formats exist.
add_custom_target(content ALL)
