#include "shell/render_plan.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace sorvek::shell {

namespace {

// WebKit's own switches of its drawing path. Any of them set, to any value, is the user's choice.
constexpr std::array<std::string_view, 8> drawing_variables = {
    "WEBKIT_DISABLE_DMABUF_RENDERER",     "WEBKIT_DMABUF_RENDERER_FORCE_SHM", "WEBKIT_FORCE_DMABUF_RENDERER",
    "WEBKIT_DMABUF_RENDERER_DISABLE_GBM", "WEBKIT_DISABLE_COMPOSITING_MODE",  "WEBKIT_FORCE_COMPOSITING_MODE",
    "WEBKIT_SKIA_ENABLE_CPU_RENDERING",   "WEBKIT_WEB_RENDER_DEVICE_FILE",
};

// Kernel drivers whose render nodes draw nothing themselves (vgem only shares buffers): Mesa
// falls back to its software driver on them.
constexpr std::array<std::string_view, 1> drawless_drivers = {"vgem"};

// Without a GPU, WebKit paints the page straight into shared memory on the CPU instead of
// compositing its layers through a software GL driver; that measured fastest to the first frame
// and in frames a second (a backdrop-filter is then not drawn: the panel keeps its translucency).
const std::vector<std::pair<std::string, std::string>> software_variables = {
    {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
};

bool truthy(const std::optional<std::string>& value) { return value && !value->empty() && *value != "0"; }

std::string joined(const std::vector<std::pair<std::string, std::string>>& variables) {
  std::string out;
  for (const auto& [name, value] : variables) {
    if (!out.empty()) out += ' ';
    out.append(name).append("=").append(value);
  }
  return out;
}

}  // namespace

RenderPlan choose_render_plan(const std::vector<RenderNode>& nodes, const EnvironmentLookup& env) {
  RenderPlan plan;
  std::vector<std::pair<std::string, std::string>> set_by_user;
  for (std::string_view name : drawing_variables) {
    if (auto value = env(std::string(name))) set_by_user.emplace_back(name, *value);
  }
  if (!set_by_user.empty()) {
    plan.kind = RenderPlan::Kind::environment;
    plan.line = "rendering plan: the environment's own (" + joined(set_by_user) + ")";
    return plan;
  }

  auto gpu = std::find_if(nodes.begin(), nodes.end(), [](const RenderNode& node) {
    return std::find(drawless_drivers.begin(), drawless_drivers.end(), node.driver) == drawless_drivers.end();
  });
  std::string reason;
  if (truthy(env("LIBGL_ALWAYS_SOFTWARE"))) {
    reason = "software GL asked for (LIBGL_ALWAYS_SOFTWARE)";
  } else if (gpu == nodes.end()) {
    reason = nodes.empty() ? "no GPU render node" : "no render node with a GPU behind it";
  }
  if (reason.empty()) {
    plan.kind = RenderPlan::Kind::webkit_default;
    plan.line = "rendering plan: WebKit's default (GPU render node " + gpu->name +
                (gpu->driver.empty() ? "" : ", " + gpu->driver) + ")";
    return plan;
  }
  plan.kind = RenderPlan::Kind::software;
  plan.variables = software_variables;
  plan.line = "rendering plan: CPU painting, " + reason + " (" + joined(plan.variables) + ")";
  return plan;
}

std::vector<RenderNode> find_render_nodes(const std::filesystem::path& dev_dri,
                                          const std::filesystem::path& sys_class_drm) {
  std::vector<RenderNode> nodes;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dev_dri, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (!name.starts_with("renderD")) continue;
    std::error_code link_ec;
    auto driver = std::filesystem::read_symlink(sys_class_drm / name / "device" / "driver", link_ec);
    nodes.push_back({name, link_ec ? std::string() : driver.filename().string()});
  }
  std::sort(nodes.begin(), nodes.end(), [](const RenderNode& a, const RenderNode& b) { return a.name < b.name; });
  return nodes;
}

RenderPlan apply_render_plan() {
  RenderPlan plan = choose_render_plan(find_render_nodes(), [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
  });
  for (const auto& [name, value] : plan.variables) ::setenv(name.c_str(), value.c_str(), 0);
  std::fprintf(stderr, "%s\n", plan.line.c_str());
  return plan;
}

}  // namespace sorvek::shell
