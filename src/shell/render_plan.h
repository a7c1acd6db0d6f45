// The rendering plan: how the web view draws, chosen once at start, before GTK and WebKit read
// the environment. WebKit's default path is built for a GPU; on a machine without one it hands
// every frame through a software GL driver, which is several times slower than painting on the
// CPU outright, so there the program takes the CPU path. A GPU keeps WebKit's default, and a
// drawing variable the user has set decides alone.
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
