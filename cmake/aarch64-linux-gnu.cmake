# Cross build for 64-bit ARM with Debian's cross compilers (crossbuild-essential-arm64) and the
# :arm64 development packages, which multiarch puts under /usr/lib/aarch64-linux-gnu. What the
# build runs of its own (the asset tool) and every test run through qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
# Debian's name of the architecture, for the packages.
set(ZARIZUDA_DEB_ARCHITECTURE arm64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
find_program(ZARIZUDA_QEMU qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZARIZUDA_QEMU})

# The target's libraries only; the build's own programs (pkg-config, ninja) are the machine's.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
