#pragma once

// Redraws the sysop's two status rows and puts the cursor back.
void DrawStatusRows();
