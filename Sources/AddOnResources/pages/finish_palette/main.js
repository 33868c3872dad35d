// ---- Start -------------------------------------------------------------------------------------
if (!findTab('types')) registerTab('types', t('finish.tab.types'), (container) => typesTab().build(container));

if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', startPage);
else startPage();
