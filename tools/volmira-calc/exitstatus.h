#pragma once

// The exit statuses of volmira-calc.
inline constexpr int ExitResults = 0;  // results shown
inline constexpr int ExitStop = 2;     // a refused value or a stopping message
inline constexpr int ExitFault = 3;    // an arithmetic fault ("1501", "1502")
inline constexpr int ExitSimulationFailed = 4;  // a simulation failed after all its tries, or cannot run
inline constexpr int ExitUsage = 64;   // the command line cannot be run
inline constexpr int ExitInternal = 70;  // a fault of the program itself
inline constexpr int ExitOutput = 74;  // the output could not be written
