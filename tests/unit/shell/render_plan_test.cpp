/*
 * Checks how the shell decides between WebKit's own rendering and painting on the CPU. One test
 * feeds made-up render nodes and variables to choose_render_plan and compares the kind, the log
 * line and the variables to set. The other builds a small imitation of the device and driver
 * directories and checks what find_render_nodes reads from it. Neither depends on the graphics
 * hardware or the rendering variables of the machine it runs on.
 */
#include "shell/render_plan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace sorvek::shell;
using Kind = RenderPlan::Kind;

namespace {

// Builds a lookup that owns its map, so it stays valid after the caller's copy is gone. A name
// that is not in the map gives nullopt, which keeps "unset" apart from "set to 0" or "set to
// empty".
EnvironmentLookup environment(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  };
}

const std::vector<std::pair<std::string, std::string>> cpu_painting = {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};

}  // namespace

TEST(RenderPlan, ChoosesFromTheRenderNodesAndTheEnvironment) {
  const RenderNode intel{"renderD128", "i915"};
  const RenderNode vgem{"renderD129", "vgem"};
  // An empty driver name stands for a driver that could not be read.
  const RenderNode unreadable{"renderD130", ""};
  struct Case {
    const char* what;
    std::vector<RenderNode> nodes;
    std::map<std::string, std::string> env;
    Kind kind;
    const char* line;
  };
  // The rows show what outranks what. A WEBKIT_ variable of the user wins with or without a GPU,
  // even when it is 0. LIBGL_ALWAYS_SOFTWARE overrides a GPU, but there 0 counts as not asked.
  // Otherwise the nodes decide: vgem is passed over, and a node with an unknown driver is taken as
  // a GPU.
  const std::vector<Case> cases = {
      {"no render node",
       {},
       {},
       Kind::software,
       "rendering plan: CPU painting, no GPU render node "
       "(WEBKIT_DISABLE_COMPOSITING_MODE=1)"},
      {"a GPU",
       {intel},
       {},
       Kind::webkit_default,
       "rendering plan: WebKit's default (GPU render node renderD128, i915)"},
      {"a GPU beside a buffer-only node",
       {vgem, intel},
       {},
       Kind::webkit_default,
       "rendering plan: WebKit's default (GPU render node renderD128, i915)"},
      {"a node whose driver cannot be read counts as a GPU",
       {unreadable},
       {},
       Kind::webkit_default,
       "rendering plan: WebKit's default (GPU render node renderD130)"},
      {"only a buffer-only node",
       {vgem},
       {},
       Kind::software,
       "rendering plan: CPU painting, no render node with a GPU behind it "
       "(WEBKIT_DISABLE_COMPOSITING_MODE=1)"},
      {"software GL asked for beside a GPU",
       {intel},
       {{"LIBGL_ALWAYS_SOFTWARE", "1"}},
       Kind::software,
       "rendering plan: CPU painting, software GL asked for (LIBGL_ALWAYS_SOFTWARE) "
       "(WEBKIT_DISABLE_COMPOSITING_MODE=1)"},
      {"LIBGL_ALWAYS_SOFTWARE=0 asks for nothing",
       {intel},
       {{"LIBGL_ALWAYS_SOFTWARE", "0"}},
       Kind::webkit_default,
       "rendering plan: WebKit's default (GPU render node renderD128, i915)"},
      {"the user's own variable wins without a GPU",
       {},
       {{"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}},
       Kind::environment,
       "rendering plan: the environment's own (WEBKIT_DISABLE_DMABUF_RENDERER=1)"},
      {"a variable set to 0 is the user's choice too",
       {},
       {{"WEBKIT_DMABUF_RENDERER_FORCE_SHM", "0"}},
       Kind::environment,
       "rendering plan: the environment's own (WEBKIT_DMABUF_RENDERER_FORCE_SHM=0)"},
      {"the user's own variables win beside a GPU",
       {intel},
       {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}, {"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}},
       Kind::environment,
       "rendering plan: the environment's own (WEBKIT_DISABLE_COMPOSITING_MODE=1 WEBKIT_SKIA_ENABLE_CPU_RENDERING=1)"},
  };
  for (const Case& c : cases) {
    RenderPlan plan = choose_render_plan(c.nodes, environment(c.env));
    EXPECT_EQ(plan.kind, c.kind) << c.what;
    EXPECT_EQ(plan.line, c.line) << c.what;
    // Only the software plan sets a variable. The other kinds must return an empty list, so that
    // WebKit's default and the user's own settings stay untouched.
    EXPECT_EQ(plan.variables, c.kind == Kind::software ? cpu_painting : decltype(cpu_painting){}) << c.what;
  }
}

TEST(RenderPlan, FindsTheRenderNodesAndTheirDrivers) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(testing::TempDir()) / "render_plan_nodes";
  // Clears what an interrupted run may have left, as creating the symlink again would throw.
  fs::remove_all(root);
  fs::create_directories(root / "dri");
  fs::create_directories(root / "drivers" / "i915");
  // Two of the names are no render nodes and must be ignored. A directory is listed in no fixed
  // order, so the expected result also requires sorting by name.
  for (const char* name : {"card0", "renderD129", "renderD128", "by-path"}) std::ofstream(root / "dri" / name);
  fs::create_directories(root / "class" / "renderD128" / "device");
  // The driver is known by the last part of the link's target, here "i915". renderD129 gets no
  // link, so its driver must come back empty while the node itself is still listed.
  fs::create_symlink(root / "drivers" / "i915", root / "class" / "renderD128" / "device" / "driver");

  auto nodes = find_render_nodes(root / "dri", root / "class");
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0].name, "renderD128");
  EXPECT_EQ(nodes[0].driver, "i915");
  EXPECT_EQ(nodes[1].name, "renderD129");
  EXPECT_EQ(nodes[1].driver, "");

  // A missing device directory means no nodes, not an error.
  EXPECT_TRUE(find_render_nodes(root / "missing", root / "class").empty());
  fs::remove_all(root);
}
