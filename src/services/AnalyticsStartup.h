#pragma once

#include <string>

// The design's Helper.InitializeSocial, Helper.InitilizeTenjin, Helper.InitializeGameAnalytics
// and Helper.AttributionKey.
namespace Tandrel::AnalyticsStartup {

// The first three steps of the full initialisation, in this order. Each does its work only
// when its client is not running or registered yet, so a second full initialisation makes
// nothing new.

// Asks the social client to initialise unless it reports itself initialised; it finishes a
// few frames later on its own.
void InitializeSocial();
// Gets the install-attribution client for the build's key, connects it once and registers it.
void InitializeAttribution(); // InitilizeTenjin in the design
// Makes the game-analytics client (with the object of the Configuration.GameAnalytics
// template when one is set), starts it and registers it.
void InitializeGameAnalytics();

// The install-attribution key of this build: the TANDREL_ATTRIBUTION_KEY compile definition
// when the build sets one, otherwise the TANDREL_ATTRIBUTION_KEY environment variable read at
// start-up; empty when neither is set. A secret: pass it to the client, never to a log or a file.
std::string AttributionKey();

} // namespace Tandrel::AnalyticsStartup
