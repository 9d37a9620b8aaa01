#!/usr/bin/env bash
# Installs the Debian packages that the build, the game and the tests need.
# Idempotent: asks apt only for what is missing, and says nothing when all is there.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ clang lld ccache pkg-config python3 libxml2-utils
  # the Lua interpreter that rewrites the generated binding sources
  lua5.1
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the engine links against
  zlib1g-dev liblua5.1-0-dev libtolua++5.1-dev libtinyxml-dev libjsoncpp-dev
  libogg-dev libvorbisidec-dev libtheora-dev libmpg123-dev
  # the screen recorder's Vorbis encoder (in its own encoder process: the
  # reference libvorbis and Tremor export the same symbol names)
  libvorbis-dev
  # graphics and sound: GLES2 through EGL on Mesa, OpenAL Soft
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libopenal-dev libopenal1
  # test-only references (networkx: the shelter pathfinder's Dijkstra;
  # Shapely: the sight lines' segment tests; GEOS: the sensor benchmark's)
  libglm-dev python3-numpy python3-networkx python3-shapely libgeos-dev
  # the Direct3D 9 type header the mesh data layout is checked against
  mingw-w64-common
  # GLSL ES validation of the shader sources
  glslang-tools
  # the mesh converter's reader of glTF and OBJ files
  libassimp-dev
  # the texture compiler's PNG reader (every PNG: palette, 16-bit, interlaced)
  python3-pil
  # the sound compiler's Ogg Vorbis encoder and the video compiler's Theora
  # encoder; reference decoders of the sound tests
  vorbis-tools ffmpeg lame
  # the Linux host: SDL2 window, events and controllers, X11 for the EGL
  # window surface, libcurl and OpenSSL for the online services, libpng for
  # the splash images; Xvfb, xdotool and ImageMagick for the window tests;
  # gdb for the check of the threads left at the host's exit;
  # Boost's lock-free queue and Boost.Graph's Dijkstra as benchmark references
  libsdl2-dev libx11-dev libcurl4-openssl-dev libssl-dev libpng-dev
  xvfb xauth xdotool imagemagick x11-utils gdb libboost-dev
  # the font compiler: FreeType rasterises the faces fontconfig finds among
  # Debian's fonts; the text tests read the fonts back with the Python
  # FreeType binding and read rendered text with Tesseract
  libfreetype-dev libfontconfig-dev fonts-dejavu-core python3-freetype tesseract-ocr tesseract-ocr-eng
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# Another package manager (an unattended upgrade, a second checkout's
# install) may hold apt's locks: wait for it, at most APT_LOCK_WAIT seconds
# (default 600), saying so, instead of failing at once. The locks are fcntl
# locks, which a test from Python sees; apt's own timeout covers the moment
# between the test and apt taking them.
APT_LOCK_WAIT=${APT_LOCK_WAIT:-600}
APT_LOCKS=${APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}
apt_lock_holder() {
  # Prints the first lock another process holds, or nothing.
  command -v python3 >/dev/null || return 0
  $SUDO python3 - $APT_LOCKS <<'PY'
import fcntl, os, sys
for path in sys.argv[1:]:
    try:
        fd = os.open(path, os.O_RDWR)
    except OSError:
        continue
    try:
        fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
    except OSError:
        print(path)
        break
    finally:
        os.close(fd)
PY
}
wait_for_apt_locks() {
  local waited=0 holder
  holder=$(apt_lock_holder)
  [ -z "$holder" ] && return 0
  echo "Another package manager holds $holder: waiting for it (at most ${APT_LOCK_WAIT}s)"
  while [ -n "$holder" ]; do
    if [ "$waited" -ge "$APT_LOCK_WAIT" ]; then
      echo "Another package manager still holds $holder after ${APT_LOCK_WAIT}s; install later: ${missing[*]}" >&2
      exit 1
    fi
    sleep 2
    waited=$((waited + 2))
    holder=$(apt_lock_holder)
  done
  echo "The package manager's lock is free after ${waited}s"
}
wait_for_apt_locks
$SUDO apt-get -o DPkg::Lock::Timeout="$APT_LOCK_WAIT" update -qq
$SUDO apt-get -o DPkg::Lock::Timeout="$APT_LOCK_WAIT" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
