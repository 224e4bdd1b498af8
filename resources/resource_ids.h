#pragma once
// Resource identifiers shared by the resource script and the program.

#define IDI_REGTWEAK 1

// The choice of user: a list of users and the OK and Cancel buttons (IDOK, IDCANCEL).
#define IDD_CHOOSE_USER 100
#define IDC_USER_CHOICES 101
