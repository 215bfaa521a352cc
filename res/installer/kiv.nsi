; Kiv's setup: a 64-bit, per-machine installer and its uninstaller.
; Built by scripts/package, which passes (makensis -D...):
;   VERSION          x.y from CMakeLists.txt's project(Kiv VERSION x.y)
;   MACHINE_VERSION  the DWORD the programs write as HKLM ...\Kiv Version
;   SRCDIR           the folder holding kiv.exe, pelk.exe, kiv.chm, tips.txt
;   ICON             the program's icon (kiv.ico)
;   OUTFILE          the setup program to write
; Silent: setup.exe /S [/D=FOLDER] (D last, unquoted); uninstall.exe /S.

; A 64-bit setup: it runs where Kiv runs, and needs no 32-bit layer under Wine.
Target amd64-unicode
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include x64.nsh
!include FileFunc.nsh
!include Sections.nsh

!define PRODUCT "Kiv"
!define PUBLISHER "Tovin Software"
; The maker's address for Apps & Features; set it here when the product has a site of its own.
!ifndef URL_INFO
  !define URL_INFO "https://www.tovin.com/"
!endif
!define MACHINE_KEY "Software\Tovin\Kiv"
!define USER_KEY "Software\Tovin\Kiv"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kiv"
!define CONTEXT_KEY "Software\Classes\*\shell\Kiv"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Kiv"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} ${VERSION} Setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\kiv.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Kiv"

!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE DirectoryLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; Sets $0 to 1 when $INSTDIR\kiv.exe exists but cannot be opened for
; writing: Windows refuses that while the program runs from it.
!macro CHECK_RUNNING un
Function ${un}CheckRunning
  StrCpy $0 0
  ${If} ${FileExists} "$INSTDIR\kiv.exe"
    ClearErrors
    FileOpen $1 "$INSTDIR\kiv.exe" a
    ${If} ${Errors}
      StrCpy $0 1
    ${Else}
      FileClose $1
    ${EndIf}
  ${EndIf}
FunctionEnd
!macroend
!insertmacro CHECK_RUNNING ""
!insertmacro CHECK_RUNNING "un."

!macro REFUSE_WHILE_RUNNING
  MessageBox MB_OK|MB_ICONSTOP "Kiv is running from $INSTDIR. Close it and run setup again." /SD IDOK
  SetErrorLevel 2
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "Kiv needs 64-bit Windows." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
  ; An upgrade goes where the earlier install is, unless /D said otherwise.
  ${If} $INSTDIR == "$PROGRAMFILES64\Kiv"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
  ${If} ${Silent}
    Call CheckRunning
    ${If} $0 == 1
      !insertmacro REFUSE_WHILE_RUNNING
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Function DirectoryLeave
  Call CheckRunning
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONSTOP "Kiv is running from $INSTDIR. Close it before going on."
    Abort
  ${EndIf}
FunctionEnd

Section "Kiv" SecMain
  SectionIn RO
  ; Checked again here: the program may have been started after the pages.
  Call CheckRunning
  ${If} $0 == 1
    !insertmacro REFUSE_WHILE_RUNNING
    Abort
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "${SRCDIR}\kiv.exe"
  File "${SRCDIR}\pelk.exe"
  File "${SRCDIR}\kiv.chm"
  File "${SRCDIR}\tips.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  WriteRegStr HKLM "${MACHINE_KEY}" "InstallPath" "$INSTDIR"
  WriteRegDWORD HKLM "${MACHINE_KEY}" "Version" ${MACHINE_VERSION}

  CreateShortcut "$SMPROGRAMS\Kiv.lnk" "$INSTDIR\kiv.exe"
  ; The optional parts of an earlier install go; the selected ones come back below.
  Delete "$DESKTOP\Kiv.lnk"
  DeleteRegKey HKLM "${CONTEXT_KEY}"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kiv.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${URL_INFO}"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Desktop shortcut" SecDesktop
  CreateShortcut "$DESKTOP\Kiv.lnk" "$INSTDIR\kiv.exe"
SectionEnd

Section "Open with Kiv on every file's context menu" SecContext
  WriteRegStr HKLM "${CONTEXT_KEY}" "" "Open with Kiv"
  WriteRegStr HKLM "${CONTEXT_KEY}" "Icon" "$INSTDIR\kiv.exe,0"
  WriteRegStr HKLM "${CONTEXT_KEY}\command" "" '"$INSTDIR\kiv.exe" "%1"'
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
  ; A running kiv.exe could not be deleted: nothing is removed instead of half.
  Call un.CheckRunning
  ${If} $0 == 1
    MessageBox MB_OK|MB_ICONSTOP "Kiv is running from $INSTDIR. Close it and run the uninstaller again." /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
FunctionEnd

Section "un.Kiv"
  SectionIn RO
  Delete "$INSTDIR\kiv.exe"
  Delete "$INSTDIR\pelk.exe"
  Delete "$INSTDIR\kiv.chm"
  Delete "$INSTDIR\tips.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\Kiv.lnk"
  Delete "$DESKTOP\Kiv.lnk"
  DeleteRegKey HKLM "${CONTEXT_KEY}"
  DeleteRegKey HKLM "${MACHINE_KEY}"
  DeleteRegKey /ifempty HKLM "Software\Tovin"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Off unless ticked, so a silent uninstall keeps the user's settings.
Section /o "un.Remove my settings" SecUnSettings
  DeleteRegKey HKCU "${USER_KEY}"
  DeleteRegKey /ifempty HKCU "Software\Tovin"
SectionEnd
