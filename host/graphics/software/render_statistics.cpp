/*
 * Defines the one shared set of counters, zero at start as static storage.
 */
#include "render_statistics.h"

RenderStatistics gRenderStatistics;
