// The rendering plan: how the web view draws, chosen once at start, before GTK and WebKit read
// the environment. WebKit's default path is built for a GPU; on a machine without one it hands
// every frame through a software GL driver, which is several times slower than painting on the
// CPU outright, so there the program takes the CPU path. A GPU keeps WebKit's default, and a
// drawing variable the user has set decides alone.
//
// choose_render_plan is a pure function of the render nodes and the environment; find_render_nodes
// lists the renderD* entries of /dev/dri, each with its kernel driver from
// /sys/class/drm/<node>/device/driver. Any WebKit drawing variable the user set
// (WEBKIT_DISABLE_DMABUF_RENDERER, WEBKIT_DMABUF_RENDERER_FORCE_SHM, WEBKIT_FORCE_DMABUF_RENDERER,
// WEBKIT_DMABUF_RENDERER_DISABLE_GBM, WEBKIT_DISABLE_COMPOSITING_MODE,
// WEBKIT_FORCE_COMPOSITING_MODE, WEBKIT_SKIA_ENABLE_CPU_RENDERING, WEBKIT_WEB_RENDER_DEVICE_FILE),
// to any value, "0" too, decides alone and nothing is set. Else, without a usable GPU (no render
// node, only nodes whose driver draws nothing (vgem), or LIBGL_ALWAYS_SOFTWARE set to anything but
// "0"), the plan sets WEBKIT_DISABLE_COMPOSITING_MODE=1: WebKit paints the page on the CPU into
// shared memory, which measured the fastest of the candidates there (a backdrop-filter is then not
// drawn: the element keeps its own translucent colour). With a render node of any other driver (or
// one whose driver cannot be read) it keeps WebKit's default. One line on standard error names the
// plan taken, e.g. "rendering plan: CPU painting, no GPU render node
// (WEBKIT_DISABLE_COMPOSITING_MODE=1)". A GPU whose Mesa driver is missing (so Mesa falls back to
// software behind a real node) is not detected; its user can set a variable above.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorvek::shell {

// A DRM render node ("renderD128") and the kernel driver behind it ("i915", "amdgpu", "vgem"),
// empty when it cannot be read.
struct RenderNode {
  std::string name;
  std::string driver;
};

struct RenderPlan {
  enum class Kind {
    webkit_default,  // a GPU is at hand: nothing is changed
    software,        // no usable GPU: WebKit paints on the CPU
    environment,     // the user set a drawing variable: nothing is changed
  };
  Kind kind = Kind::webkit_default;
  // Set in the process environment before GTK starts (WebKit's own processes inherit them).
  std::vector<std::pair<std::string, std::string>> variables;
  // The one line standard error gets, without its end of line.
  std::string line;
};

// Answers the value of an environment variable, or nothing when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string&)>;

// The plan for these render nodes and this environment; touches nothing.
RenderPlan choose_render_plan(const std::vector<RenderNode>& nodes, const EnvironmentLookup& env);

// The render nodes in `dev_dri` ("renderD*"), each with the driver named by
// `sys_class_drm`/<node>/device/driver; none when the folder is missing or cannot be read.
std::vector<RenderNode> find_render_nodes(const std::filesystem::path& dev_dri = "/dev/dri",
                                          const std::filesystem::path& sys_class_drm = "/sys/class/drm");

// Chooses the plan for this machine and this process's environment, sets its variables and
// writes its line to standard error.
RenderPlan apply_render_plan();

}  // namespace sorvek::shell
