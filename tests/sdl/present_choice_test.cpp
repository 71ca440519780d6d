// The present path's choice from its facts: the player's hints first, then the renderer only
// where the display can draw OpenGL on a GPU and the OpenGL seen there is not drawn by the CPU.
#include <gtest/gtest.h>

#include "sdl/sdl_backend.h"

namespace {

using kit::detail::PresentFacts;

TEST(PresentChoice, HintsThenTheDisplayThenTheRenderersName) {
    struct Case {
        const char* what;
        PresentFacts facts;
        bool renderer;
    };
    const char* intel = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    const Case cases[] = {
        {"a GPU's OpenGL", {nullptr, nullptr, true, intel}, true},
        {"NVIDIA's own driver",
         {nullptr, nullptr, true, "NVIDIA GeForce GTX 1050/PCIe/SSE2"},
         true},
        {"llvmpipe", {nullptr, nullptr, true, "llvmpipe (LLVM 15.0.6, 256 bits)"}, false},
        {"softpipe", {nullptr, nullptr, true, "softpipe"}, false},
        {"swrast", {nullptr, nullptr, true, "Software Rasterizer"}, false},
        {"zink on llvmpipe", {nullptr, nullptr, true, "zink (llvmpipe (LLVM 15.0.6))"}, false},
        {"names in another case", {nullptr, nullptr, true, "LLVMPIPE"}, false},
        {"no OpenGL", {nullptr, nullptr, true, nullptr}, false},
        {"an empty answer", {nullptr, nullptr, true, ""}, false},
        {"a display with no direct rendering", {nullptr, nullptr, false, intel}, false},
        {"surface asked with 0", {"0", nullptr, true, intel}, false},
        {"surface asked with false", {"FALSE", nullptr, true, intel}, false},
        {"surface asked with software", {"Software", "opengl", true, intel}, false},
        {"renderer asked", {"1", nullptr, false, nullptr}, true},
        {"renderer asked by a driver's name", {"direct3d", nullptr, false, nullptr}, true},
        {"render driver named", {nullptr, "opengl", false, "llvmpipe"}, true},
        {"empty hints", {"", "", true, "llvmpipe"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::detail::renderer_chosen(c.facts), c.renderer) << c.what;
}

}  // namespace
