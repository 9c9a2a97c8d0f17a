// The save tests' machine: the virtual PC with XMS ready (the buffer and the defect lists live
// there), every kind of save, and a fresh folder per case.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "save_kinds.h"
#include "sim/virtual_pc.h"
#include "support/program/program_state.h"
#include "support/program/virtual_pc_boot.h"
#include "support/temp_folder.h"
#include "xms/xms_block.h"

class SavesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetProgramState(0x1F0, 0x3F6);
        pc_ = bootVirtualPc("[machine]\ncom1 none\n[channel primary]\nbase 1F0\ncontrol 3F6\n");
        ASSERT_TRUE(pc_);
        xmsInitRegistry();
        kinds_ = std::make_unique<SaveKinds>();
    }
    void TearDown() override {
        kinds_.reset();
        xmsReleaseAll();
        platform::setMachine(nullptr);
        pc_.reset();
    }
    const std::vector<SaveKind>& kinds() const { return kinds_->all(); }

    std::unique_ptr<sim::VirtualPc> pc_;
    std::unique_ptr<SaveKinds> kinds_;
};
