// Scripted stretches of play, run frame by frame on whatever platform is
// installed in `platform` (the real SDL one or the null one). Each starts
// from fresh globals with the images and sounds already loaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/script.h"

namespace tav::bench {

struct Scenario {
    const char* name;
    const char* description;
    int repetitions;
    int framesPerRepetition;
    int firstMeasuredFrame;  // earlier frames of a repetition lead up to it
    int markedFrame;         // a frame also reported alone, or -1
    void (*setUp)(Script& script);
    void (*beforeFrame)(Script& script, int frame);  // may be null
};

// The scenarios of the frame and logic tables, in table order.
const std::vector<Scenario>& Scenarios();
// Also the Play screen just after the Menu starts a game (the idle runs' Play).
const Scenario* FindScenario(const std::string& name);

struct FrameSample {
    int64_t ns = 0;
    DrawCounts draws;
    bool marked = false;
};

struct ScenarioRun {
    std::vector<FrameSample> frames;  // measured frames only
    double cpuSeconds = 0;            // whole process, all threads, measured frames only
};

// User and system time of this process so far, all threads.
double ProcessCpuSeconds();

// Runs the scenario with the game's own RunFrame; aborts if the game ends.
// frameLimit > 0 runs at most that many frames per repetition (warm-up).
ScenarioRun RunScenario(const Scenario& scenario, Script& script, int frameLimit = 0);

}  // namespace tav::bench
