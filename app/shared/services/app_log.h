#pragma once

namespace zavro {

class ZavroLogger;

/// The App's one logger, named "App". The parts the App hands its work to (the pause follower,
/// the deep-link follower) log through it too, so their lines read as the App's own.
const ZavroLogger &appLog();

} // namespace zavro
