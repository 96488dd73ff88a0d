; The Windows installer: per user, without administrator rights, into the user's own programs
; folder. makensis -DVERSION=1.8 -DSTAGE=folder -DFILES=files.nsh -DICON=fish.ico
;   -DOUTFILE=setup.exe tolbek.nsi
; STAGE holds the installed tree; FILES lists its files and folders for the uninstaller, which
; removes exactly those, and never the records or the settings, which live elsewhere.
; Silent with /S; /D=folder installs elsewhere.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include "MUI2.nsh"
!include "LogicLib.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolbek"

Name "Tolbek ${VERSION}"
Caption "Tolbek ${VERSION} セットアップ"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tolbek"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\tolbek.exe"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

; A running copy holds its DLLs, which could then be neither replaced nor removed: the tool's
; own guard, a mutex in the session's namespace, tells whether one runs.
!macro RefuseWhileRunning
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "Local\Tolbek-records") p .r0'
    ${If} $0 P<> 0
        System::Call 'kernel32::CloseHandle(p r0)'
        MessageBox MB_OK|MB_ICONEXCLAMATION "Tolbek が起動しています。終了してからもう一度実行してください。" /SD IDOK
        Abort
    ${EndIf}
!macroend

Function .onInit
    !insertmacro RefuseWhileRunning
FunctionEnd

Function un.onInit
    !insertmacro RefuseWhileRunning
FunctionEnd

Section "Tolbek"
    SetOutPath "$INSTDIR"
    File /r "${STAGE}\*"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; The shortcut starts the program in its own folder, where Help.txt is.
    SetOutPath "$INSTDIR"
    CreateShortcut "$SMPROGRAMS\Tolbek.lnk" "$INSTDIR\tolbek.exe" "" "$INSTDIR\tolbek.exe" 0
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tolbek ${VERSION}（抜き取り検査）"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Tolbek developers"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tolbek.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    !include "${FILES}"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Tolbek.lnk"
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
