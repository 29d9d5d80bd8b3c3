// Placeholder until the host client lands.
#pragma once

class HostApi {};
