// ---- Start-up ----------------------------------------------------------------------------------
function startPage() {
  applyTheme('light');
  buildShell();
}

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startPage);
else startPage();
